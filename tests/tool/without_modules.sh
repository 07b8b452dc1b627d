#!/bin/sh
# trovix without its drawing module and its serving program beside it: what neither draws nor
# serves runs, and what does fails with what it misses, writing nothing.
# Usage: without_modules.sh TROVIX FOLDER FORMFILE
set -u
tool=$1 dir=$2 form=$3
rm -rf "$dir" && mkdir -p "$dir" || exit 1
ln -f "$tool" "$dir/trovix" 2>/dev/null || cp "$tool" "$dir/trovix" || exit 1
fail() { echo "without_modules: $*" >&2; exit 1; }

"$dir/trovix" convert "$form" "$dir/form.bin" > /dev/null || fail "convert failed"
"$dir/trovix" open "$form" > /dev/null || fail "open without a picture failed"

"$dir/trovix" open "$form" --render "$dir/form.png" 2> "$dir/open.err"
test $? -eq 1 || fail "open --render did not fail with 1"
grep -q "the drawing module cannot be loaded (.*trovix-drawing.so" "$dir/open.err" || fail "open --render: $(cat "$dir/open.err")"
test ! -e "$dir/form.png" || fail "open --render wrote a picture"

printf 'open %s\nstate\n' "$form" | "$dir/trovix" run - > /dev/null 2> "$dir/run.err"
test $? -eq 1 || fail "a script's state did not fail with 1"
grep -q "^<stdin>:2: the drawing module cannot be loaded" "$dir/run.err" || fail "run: $(cat "$dir/run.err")"

"$dir/trovix" serve "$form" --port 0 > /dev/null 2> "$dir/serve.err"
test $? -eq 1 || fail "serve did not fail with 1"
grep -q "^trovix serve: the serving program cannot be run (.*trovix-serve: No such file or directory); it belongs beside the trovix program" \
  "$dir/serve.err" || fail "serve: $(cat "$dir/serve.err")"
exit 0
