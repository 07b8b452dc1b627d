#!/usr/bin/env bash
# The long design-session soak: many seeds, many steps each, in parallel. Every failing seed is
# printed with its step and the steps that led there, ready to replay with
#   TROVIX_SOAK_SEED=<seed> TROVIX_SOAK_STEPS=<step> TROVIX_SOAK_TRACE=1 <build>/tests/test_soak
#
# usage: scripts/soak.sh [SEEDS [STEPS [FIRST_SEED]]]   (defaults: 500 seeds of 3000 steps from 1)
# environment: BUILD_DIR (default build/default; the test program is built there if missing),
#              JOBS (default: the number of processors)
set -euo pipefail
cd "$(dirname "$0")/.."
seeds=${1:-500}
steps=${2:-3000}
first=${3:-1}
build=${BUILD_DIR:-build/default}
jobs=${JOBS:-$(nproc)}

if [[ ! -f "$build/build.ninja" ]]; then
  cmake --preset default >/dev/null
fi
if ! log=$(cmake --build "$build" --target test_soak 2>&1); then
  printf "%s\n" "$log" | tail -30
  exit 2
fi
program="$build/tests/test_soak"

failures=$(mktemp -d)
trap 'rm -rf "$failures"' EXIT
export program steps failures
seq "$first" $((first + seeds - 1)) | xargs -P "$jobs" -I{} bash -c '
  if ! out=$(TROVIX_SOAK_SEED={} TROVIX_SOAK_STEPS=$steps "$program" --gtest_brief=1 2>&1); then
    printf "%s\n" "$out" > "$failures/{}"
  fi'

failed=$(ls "$failures" | sort -n)
if [[ -z "$failed" ]]; then
  echo "soak: $seeds seeds of $steps steps from seed $first, every promise held"
  exit 0
fi
for seed in $failed; do
  # The report is the one line of the failed expectation, with its newlines escaped.
  grep -m1 -o 'soak seed [0-9]* failed.*' "$failures/$seed" | sed 's/\\n/\n/g; s/\\"/"/g; s/"$//'
done
echo "soak: $(echo "$failed" | wc -l) of $seeds seeds failed: $(echo $failed)"
exit 1
