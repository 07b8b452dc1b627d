#!/usr/bin/env bash
# Builds the fuzz targets (preset "fuzz", clang 14 with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each of them, or the ones named, for SECONDS (default 60)
# from the seed corpora. Targets run side by side, one process each.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]
#   TARGET: binary_form, text_form, bmp, ico, script, form_open or session
#
# Under build/fuzz: seeds/ (derived from the form files; the shared corpus is read in place),
# corpus/TARGET (what libFuzzer found worth keeping, kept between runs), logs/TARGET.log, and
# findings/TARGET/ (crash-*, leak-*, oom-*, timeout-* inputs). A finding fails the command; replay
# one with  build/fuzz/fuzz/TARGET_fuzzer FILE.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
[ $# -gt 0 ] && shift
targets=(binary_form text_form bmp ico script form_open session)
for t in "$@"; do
  [[ " ${targets[*]} " == *" $t "* ]] || { echo "unknown target $t (one of: ${targets[*]})" >&2; exit 2; }
done
[ $# -eq 0 ] || targets=("$@")

build=build/fuzz
corpus=${TROVIX_CORPUS_DIR:-../shared/corpus}
scripts/setup.sh fuzz
fuzz/seed_corpus.sh "$build"

# The form folders each target reads in place, besides its seeds.
form_dirs=(examples)
[ -d "$corpus" ] && form_dirs+=("$corpus")
declare -A seed_dirs=(
  [binary_form]="$build/seeds/binary_form ${form_dirs[*]}"
  [text_form]="$build/seeds/text_form ${form_dirs[*]}"
  [form_open]="$build/seeds/binary_form $build/seeds/text_form ${form_dirs[*]}"
  [bmp]="$build/seeds/bmp"
  [ico]="$build/seeds/ico"
  [script]="$build/seeds/script"
  [session]="$build/seeds/script"
)
# Inputs may be large enough to reach what depends on size: long strings, lists past their limits,
# reads of more than one 64 KB chunk.
declare -A max_len=([binary_form]=2097152 [text_form]=2097152 [form_open]=2097152 [bmp]=1048576 [ico]=1048576
                    [script]=65536 [session]=65536)
declare -A dict=([binary_form]=fuzz/binary_form.dict [text_form]=fuzz/text_form.dict)

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
mkdir -p "$build/logs"
pids=()
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t" "$build/findings/$t"
  args=(-max_total_time="$seconds" -rss_limit_mb=2048 -malloc_limit_mb=2048 -timeout=30
        -max_len="${max_len[$t]}" -print_final_stats=1 -artifact_prefix="$build/findings/$t/")
  [ -n "${dict[$t]:-}" ] && args+=(-dict="${dict[$t]}")
  # shellcheck disable=SC2086 # the seed directories are words
  "$build/fuzz/${t}_fuzzer" "${args[@]}" "$build/corpus/$t" ${seed_dirs[$t]} > "$build/logs/$t.log" 2>&1 &
  pids+=($!)
  echo "fuzzing $t for ${seconds}s (log: $build/logs/$t.log)"
done

status=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then
    echo "$t: no finding ($(grep -m1 -o 'stat::number_of_executed_units: [0-9]*' "$build/logs/$t.log" | cut -d' ' -f2) runs)"
  else
    echo "$t: FINDING, see $build/logs/$t.log and $build/findings/$t/" >&2
    status=1
  fi
done
exit $status
