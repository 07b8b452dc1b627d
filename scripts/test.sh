#!/usr/bin/env bash
# The whole test suite, twice: once as built normally, once under AddressSanitizer and
# UndefinedBehaviorSanitizer. Sets up the machine first where it must; the tree is also built
# (not tested) with clang, so that both compilers accept the code.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh default asan clang
scripts/check_format.sh
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The corpus tests say how many real form files they checked (none without ../shared/corpus,
# where they skip; under CI=true they fail instead).
rm -f build/default/tests/corpus-*.txt
ctest --preset default
cat build/default/tests/corpus-*.txt 2>/dev/null || echo "corpus: no corpus files were checked (../shared/corpus is absent)"
ctest --preset asan
