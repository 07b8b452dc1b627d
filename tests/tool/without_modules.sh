#!/bin/sh
# trovix without the programs and the module beside it: what neither draws nor serves runs, and
# what does fails with what it misses, writing nothing. Then the drawing program without its
# drawing module: a command that draws runs there and fails when it comes to draw.
# Usage: without_modules.sh TROVIX FOLDER FORMFILE
set -u
tool=$1 dir=$2 form=$3
rm -rf "$dir" && mkdir -p "$dir" || exit 1
ln -f "$tool" "$dir/trovix" 2>/dev/null || cp "$tool" "$dir/trovix" || exit 1
fail() { echo "without_modules: $*" >&2; exit 1; }

"$dir/trovix" convert "$form" "$dir/form.bin" > /dev/null || fail "convert failed"
"$dir/trovix" open "$form" > /dev/null || fail "open without a picture failed"

# Each command that may draw, or serves, fails at once with the program it misses; a script read
# from standard input is not read.
missing() { echo "^trovix $1: the $2 program cannot be run (.*trovix-$3: No such file or directory); it belongs beside the trovix program"; }
"$dir/trovix" open "$form" --render "$dir/form.png" 2> "$dir/open.err"
test $? -eq 1 || fail "open --render did not fail with 1"
grep -q "$(missing open drawing draw)" "$dir/open.err" || fail "open --render: $(cat "$dir/open.err")"
test ! -e "$dir/form.png" || fail "open --render wrote a picture"
printf 'open %s\nstate\n' "$form" | "$dir/trovix" run - > /dev/null 2> "$dir/run.err"
test $? -eq 1 || fail "run did not fail with 1"
grep -q "$(missing run drawing draw)" "$dir/run.err" || fail "run: $(cat "$dir/run.err")"
"$dir/trovix" demo --out "$dir/demo" > /dev/null 2> "$dir/demo.err"
test $? -eq 1 || fail "demo did not fail with 1"
grep -q "$(missing demo drawing draw)" "$dir/demo.err" || fail "demo: $(cat "$dir/demo.err")"
test ! -e "$dir/demo" || fail "demo wrote its folder"
"$dir/trovix" serve "$form" --port 0 > /dev/null 2> "$dir/serve.err"
test $? -eq 1 || fail "serve did not fail with 1"
grep -q "$(missing serve serving serve)" "$dir/serve.err" || fail "serve: $(cat "$dir/serve.err")"

# With the drawing program but not its module, a script runs until it comes to draw.
drawing="$(dirname "$tool")/trovix-draw"
ln -f "$drawing" "$dir/trovix-draw" 2>/dev/null || cp "$drawing" "$dir/trovix-draw" || exit 1
"$dir/trovix" open "$form" --render "$dir/form.png" 2> "$dir/open.err"
test $? -eq 1 || fail "open --render without the module did not fail with 1"
grep -q "the drawing module cannot be loaded (.*trovix-drawing.so" "$dir/open.err" || fail "open --render: $(cat "$dir/open.err")"
test ! -e "$dir/form.png" || fail "open --render without the module wrote a picture"
printf 'open %s\nstate\n' "$form" | "$dir/trovix" run - > /dev/null 2> "$dir/run.err"
test $? -eq 1 || fail "a script's state did not fail with 1"
grep -q "^<stdin>:2: the drawing module cannot be loaded" "$dir/run.err" || fail "run: $(cat "$dir/run.err")"
exit 0
