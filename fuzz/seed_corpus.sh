#!/usr/bin/env bash
# Fills the seed directories of the fuzz targets under a build directory (default build/fuzz):
#   SEEDS/binary_form, SEEDS/text_form   the objects of every form file, in both formats
#   SEEDS/bmp                            the project's .bmp files and the pictures in form files
#   SEEDS/ico                            a small icon of each depth the reader takes
#   SEEDS/script                         a few session scripts, and the project's own
# Form files are taken from examples/, tests/ and the shared corpus, which is read in place and
# never copied: scripts/fuzz.sh gives the fuzzers its folder as it is. Needs fuzz_seeds built.
#   fuzz/seed_corpus.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/fuzz}
seeds=$build/seeds
corpus=${TROVIX_CORPUS_DIR:-../shared/corpus}
rm -rf "$seeds"
mkdir -p "$seeds"/{binary_form,text_form,bmp,ico,script}

forms=()
while IFS= read -r -d '' f; do forms+=("$f"); done < <(
  find examples tests -type f \( -iname '*.dfm' -o -iname '*.lfm' \) -print0
  [ -d "$corpus" ] && find "$corpus" -type f \( -iname '*.dfm' -o -iname '*.lfm' \) -print0)
"$build/fuzz/fuzz_seeds" "$seeds" "${forms[@]}" 2> "$seeds/skipped.log"

# A binary form whose one value is a list of one item more than a value may hold.
{ printf 'TPF0\006TForm1\005Form1\004Tags\001'; head -c 1048577 /dev/zero | tr '\0' '\010'; printf '\0\0\0'; } \
  > "$seeds/binary_form/long_list"

find . -path ./build -prune -o -type f -iname '*.bmp' -exec cp {} "$seeds/bmp/" \;

# Scripts: the project's (any text file in examples/ or tests/ that is not a form, a picture or
# source), and a few that reach every part of the word syntax.
find examples tests -type f ! \( -iname '*.dfm' -o -iname '*.lfm' -o -iname '*.bmp' -o -name '*.cpp' \
     -o -name '*.h' -o -name CMakeLists.txt \) -exec cp --backup=numbered {} "$seeds/script/" \;
printf 'open "examples/forms/about_box.dfm"\ndrop TTrovebar Trovebar1 at 10 20 # a comment\n' > "$seeds/script/words"
printf 'rename Trovebar1 "Bar \\"one\\"\\r\\n\\\\"\r\n\n   # only a comment\nsave "" text\n' > "$seeds/script/quotes"
printf 'expect records = [{"name": "Table1", "#": "x"}] # done\nexpect "x" = 1\nexpect a b = c\n' > "$seeds/script/expect"
printf 'wait 100\nselect Form1\t Button1\nright 3 4\nmenu "Move To" 2\n' > "$seeds/script/commands"

# Icons: a directory of one 1 by 1 image and its bitmap, at 1, 8, 24 and 32 bits a pixel.
for bits in 1 8 24 32; do
  printf '\0\0\1\0\1\0\1\1\0\0\1\0%b\0\100\0\0\0\26\0\0\0' "\\$(printf '%03o' "$bits")" > "$seeds/ico/$bits"
  printf '\50\0\0\0\1\0\0\0\2\0\0\0\1\0%b\0' "\\$(printf '%03o' "$bits")" >> "$seeds/ico/$bits"
  head -c 36 /dev/zero >> "$seeds/ico/$bits"
  head -c 20 /dev/urandom >> "$seeds/ico/$bits"
done

for kind in binary_form text_form bmp ico script; do
  echo "seeds/$kind: $(find "$seeds/$kind" -type f | wc -l) files"
done
