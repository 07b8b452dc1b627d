#!/bin/sh
# Every process of the tool holds one C++ runtime. A picture is drawn by the drawing program, which
# trovix runs for it (trovix itself may bind the shared runtime under the sanitizers, before the
# exec); where the drawing program links its own runtime in, the drawing module loaded into it loads
# no shared one beside it. The serving program, which `trovix serve` runs, loads the shared one
# once and none of the tool's modules.
# Usage: one_cxx_runtime.sh TROVIX FOLDER FORMFILE
set -u
tool=$1 dir=$2 form=$3
serving="$(dirname "$tool")/trovix-serve" drawing="$(dirname "$tool")/trovix-draw"
rm -rf "$dir" && mkdir -p "$dir" || exit 1
fail() { echo "one_cxx_runtime: $*" >&2; exit 1; }
runtimes() { grep -c "calling init: .*/libstdc++\.so" "$1"; }

LD_DEBUG=libs "$drawing" open "$form" --render "$dir/form.png" > /dev/null 2> "$dir/render.log" || fail "open --render failed"
grep -q "calling init: .*/trovix-drawing\.so" "$dir/render.log" || fail "open --render did not load the drawing module"
if readelf -d "$drawing" | grep -q "NEEDED.*libstdc++"; then
  test "$(runtimes "$dir/render.log")" -eq 1 || fail "open --render loaded the shared C++ runtime more than once"
else
  test "$(runtimes "$dir/render.log")" -eq 0 || fail "open --render loaded the shared C++ runtime beside the program's own"
fi

# trovix draws there: the same picture.
"$tool" open "$form" --render "$dir/trovix.png" > /dev/null || fail "trovix open --render failed"
cmp -s "$dir/form.png" "$dir/trovix.png" || fail "trovix open --render drew another picture than the drawing program"

LD_DEBUG=libs "$serving" serve "$dir/missing.dfm" --port 0 > /dev/null 2> "$dir/serving.log"
test $? -eq 1 || fail "the serving program did not fail with 1 on a missing form"
test "$(runtimes "$dir/serving.log")" -eq 1 || fail "the serving program did not load the shared C++ runtime once"
! grep -q "trovix-drawing\.so" "$dir/serving.log" || fail "the serving program loaded the drawing module"

# trovix serve runs there, as its own: the same failure, from the serving program.
"$tool" serve "$dir/missing.dfm" --port 0 > /dev/null 2> "$dir/serve.err"
test $? -eq 1 || fail "trovix serve did not fail with 1 on a missing form"
grep -q "^cannot read $dir/missing.dfm: No such file or directory" "$dir/serve.err" || fail "serve: $(cat "$dir/serve.err")"
exit 0
