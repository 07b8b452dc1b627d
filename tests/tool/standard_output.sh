#!/bin/sh
# What the tool prints is checked as every file it writes: standard output on a full disk ends
# every command with exit code 1 and the reason, never with a success.
# Usage: standard_output.sh TROVIX FORMFILE
set -u
tool=$1 form=$2
fail() { echo "standard_output: $*" >&2; exit 1; }
check() {
  test "$1" -eq 1 || fail "$2 exited with $1"
  test "$3" = "cannot write standard output: No space left on device" || fail "$2 said: $3"
}
for command in "package" "tree $form" "open $form" "convert $form" "--version" "help run"; do
  # shellcheck disable=SC2086 # the command is words
  said=$("$tool" $command 2>&1 > /dev/full)
  check $? "trovix $command" "$said"
done
said=$(printf 'form TForm1 F\nstate\n' | "$tool" run - 2>&1 > /dev/full)
check $? "trovix run -" "$said"
exit 0
