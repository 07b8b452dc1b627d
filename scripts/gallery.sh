#!/usr/bin/env bash
# Renders the designer's view of every form file under DIR (default: the shared corpus) into one
# folder, with an index page that shows them all at once, each under its file name, and what the
# tool said of the ones it could not open or draw cleanly.
#   scripts/gallery.sh [DIR] [--out FOLDER]      (FOLDER defaults to out/gallery)
set -euo pipefail
cd "$(dirname "$0")/.."

source_dir=../shared/corpus
out=out/gallery
while [ $# -gt 0 ]; do
  case "$1" in
    --out) out="$2"; shift 2 ;;
    -h|--help) sed -n '2,5p' "$0"; exit 0 ;;
    *) source_dir="$1"; shift ;;
  esac
done
[ -d "$source_dir" ] || { echo "gallery: no folder $source_dir" >&2; exit 2; }

trovix=build/default/tools/trovix/trovix
[ -x "$trovix" ] || scripts/setup.sh default > /dev/null
mkdir -p "$out"

html_escape() { sed -e 's/&/\&amp;/g' -e 's/</\&lt;/g' -e 's/>/\&gt;/g' -e 's/"/\&quot;/g'; }

index="$out/index.html.tmp"
{
  echo '<!DOCTYPE html><html><head><meta charset="utf-8"><title>Form gallery</title>'
  echo '<style>body{font-family:sans-serif;background:#ddd}figure{display:inline-block;vertical-align:top;'
  echo 'margin:8px;padding:8px;background:#fff}figcaption{font-size:12px;max-width:640px;word-break:break-all}'
  echo 'pre{font-size:11px;color:#a00;white-space:pre-wrap;max-width:640px}img{max-width:1024px}</style></head><body>'
} > "$index"

count=0
failed=0
while IFS= read -r -d '' form; do
  count=$((count + 1))
  rel="${form#"$source_dir"/}"
  name=$(basename "$form")
  picture="$(printf "%03d" "$count")-${name//[^A-Za-z0-9._-]/_}.png"
  printf '%s\n' "$rel"
  messages=""
  if ! messages=$("$trovix" open "$form" --stand-ins --render "$out/$picture" 2>&1 >/dev/null); then
    failed=$((failed + 1))
  fi
  {
    echo "<figure><figcaption>$(printf '%s' "$rel" | html_escape)</figcaption>"
    [ -f "$out/$picture" ] && echo "<img src=\"$picture\" alt=\"\">"
    [ -n "$messages" ] && echo "<pre>$(printf '%s' "$messages" | html_escape)</pre>"
    echo '</figure>'
  } >> "$index"
done < <(find "$source_dir" -type f \( -iname '*.dfm' -o -iname '*.lfm' \) -print0 | sort -z)

echo '</body></html>' >> "$index"
mv "$index" "$out/index.html"
echo "$count forms, $failed not rendered: $out/index.html"
