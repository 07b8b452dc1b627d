#!/usr/bin/env bash
# The designer tool under valgrind memcheck: the demonstration and every scenario script of
# examples/, plus opening, rendering and converting the shipped form. Any invalid access, any
# leaked block (definite, indirect or possible) or a failed run fails the script. No suppression
# file is used: what cairo and fontconfig keep for the process is released by the renderer at exit,
# and the few blocks pixman keeps for its own caches (it offers no call to free them) are only
# "still reachable", which memcheck reports but does not count as a leak.
#
# usage: scripts/valgrind.sh            environment: BUILD_DIR (default build/valgrind)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${BUILD_DIR:-build/valgrind}

if [[ ! -f "$build/build.ninja" ]]; then
  # An unsanitised debug build: memcheck and the sanitizers do not run together.
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTROVIX_BENCH=OFF -DTROVIX_SANITIZE=OFF >/dev/null
fi
cmake --build "$build" --target trovix >/dev/null
# The drawing program runs every command itself, on the shared C library whose allocations memcheck
# follows; trovix runs the same code linked statically for the commands that do not draw.
tool="$root/$build/tools/trovix/trovix-draw"

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
memcheck=(valgrind --tool=memcheck --leak-check=full --show-leak-kinds=definite,indirect,possible
          --errors-for-leak-kinds=definite,indirect,possible --track-origins=yes --error-exitcode=1 -q)

failed=0
check() {
  local name=$1
  shift
  # From the scratch folder, so that what a script saves lands there.
  if (cd "$out" && "${memcheck[@]}" --log-file="$out/$name.valgrind" "$@" >"$out/$name.out" 2>&1); then
    echo "clean   $name"
  else
    echo "FAILED  $name (exit $?)"
    sed 's/^/    /' "$out/$name.out" "$out/$name.valgrind" | head -60
    failed=1
  fi
}

check demo "$tool" demo --out "$out/demo"
for script in "$root"/examples/*.trs; do
  name=$(basename "$script" .trs)
  check "run-$name" "$tool" run "$script" --transcript "$out/$name.jsonl" --out "$out/$name"
done
check open-render "$tool" open "$root/examples/orders.dfm" --render "$out/orders.png" --save "$out/orders.dfm"
check convert "$tool" convert "$root/examples/orders.dfm" "$out/orders.bin" --binary

if [[ $failed -ne 0 ]]; then
  echo "valgrind: failures above"
  exit 1
fi
echo "valgrind: every run clean (no leak, no invalid access)"
