#!/usr/bin/env bash
# The benchmark report: builds the release preset, runs every benchmark program of bench/ with
# JSON output, and prints the figures as the ratios the project holds them to. A program that is
# missing or fails is reported as "not measured".
#
# usage: scripts/bench.sh [--keep DIR]   (--keep leaves the JSON files of the runs in DIR)
# environment: BENCH_MIN_TIME (seconds per benchmark, default 0.5)
set -euo pipefail
cd "$(dirname "$0")/.."
keep=""
if [[ ${1:-} == "--keep" ]]; then keep=${2:?usage: scripts/bench.sh [--keep DIR]}; fi

build=build/release
cmake --preset release >/dev/null
if ! log=$(cmake --build --preset release 2>&1); then
  printf "%s\n" "$log" | grep -E "error|FAILED" | head -20
  echo "bench: the release build failed"
  exit 2
fi

out=${keep:-$(mktemp -d)}
mkdir -p "$out"
[[ -n "$keep" ]] || trap 'rm -rf "$out"' EXIT
min_time=${BENCH_MIN_TIME:-0.5}

# The figures move with the other work on the machine: the load average is reported with them.
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
shopt -s nullglob
for program in "$build"/bench/bench_*; do
  [[ -x "$program" && -f "$program" ]] || continue
  name=$(basename "$program")
  echo "running $name" >&2
  # The JSON goes to a file: some programs print their own ratio lines with a console reporter.
  if ! "$program" --benchmark_format=json --benchmark_out="$out/$name.json" --benchmark_out_format=json \
       --benchmark_min_time="$min_time" >"$out/$name.log" 2>&1; then
    echo "  $name exited with a failure (its ratio may be over its goal); see its figures below" >&2
  fi
done

load_after=$(cut -d' ' -f1-3 /proc/loadavg)
machine_model=$(lscpu | sed -n 's/^Model name: *//p' | head -1)
machine_cpus=$(nproc)
python3 - "$out" "$machine_model" "$machine_cpus" "$load_before" "$load_after" <<'PY'
import json, os, sys

out, model, cpus, load_before, load_after = sys.argv[1:6]

def load(program):
    path = os.path.join(out, program + ".json")
    try:
        with open(path) as f:
            return {b["name"]: b for b in json.load(f)["benchmarks"] if b.get("run_type", "iteration") == "iteration"}
    except (OSError, ValueError, KeyError):
        return None

def seconds(b):
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b.get("time_unit", "ns")]
    return b["real_time"] * scale

rows = []
def row(what, value, goal, ok, unit=""):
    if value is None:
        rows.append((what, "not measured", goal, ""))
    else:
        rows.append((what, f"{value:.3g}{unit}", goal, "ok" if ok(value) else "OVER GOAL"))

def get(program, name):
    # By name, or by the name with the run's suffixes (/iterations:N, /min_time:...).
    data = load(program) or {}
    if name in data:
        return data[name]
    return next((b for n, b in data.items() if n.startswith(name + "/") and not n[len(name) + 1].isdigit()), None)

def printed(program, text):
    # A ratio the program prints itself ("text: 1.23 (goal ...)"): a program that runs its sizes in
    # separate rounds leaves only the last round in its JSON file.
    import re
    try:
        with open(os.path.join(out, program + ".log")) as f:
            for line in f:
                m = re.search(re.escape(text) + r":\s*([0-9.]+)", line)
                if m:
                    return float(m.group(1))
    except OSError:
        pass
    return None

for name in ("BM_FormTextToBinary", "BM_FormBinaryToText"):
    b = get("bench_form_convert", name)
    mbs = b["bytes_per_second"] / 1e6 if b and "bytes_per_second" in b else None
    label = "text to binary" if "TextToBinary" in name else "binary to text"
    row(f"form-file conversion, {label} (MB of input per s)", mbs, ">= 200", lambda v: v >= 200, " MB/s")

opening, converting = get("bench_form_open", "BM_OpenFormBytes"), get("bench_form_open", "BM_FormTextToBinary")
ratio = None
if opening and "open_x" in opening:
    ratio = opening["open_x"]
elif opening and converting:
    ratio = seconds(opening) / seconds(converting)
row("opening a form / converting it", ratio, "<= 5", lambda v: v <= 5, "x")

tick, plain = get("bench_poll_tick", "BM_PollTickAtRest"), get("bench_poll_tick", "BM_PlainPerRecordLoop")
row("poll tick at rest / plain per-record loop", seconds(tick) / seconds(plain) if tick and plain else None,
    "<= 3", lambda v: v <= 3, "x")

small, large = get("bench_collection_pass", "BM_CollectionPass/1000"), get("bench_collection_pass", "BM_CollectionPass/10000")
row("collection pass per component, 10,000 / 1,000",
    (seconds(large) / 10000) / (seconds(small) / 1000) if small and large
    else printed("bench_collection_pass", "time per component, 10,000 / 1,000"), "<= 1.5", lambda v: v <= 1.5, "x")

full, slide = get("bench_slide_repaint", "BM_FullRepaint"), get("bench_slide_repaint", "BM_SlideStepRepaint")
row("slide step repaint / full repaint", seconds(slide) / seconds(full) if full and slide else None,
    "<= 0.25", lambda v: v <= 0.25)

render = get("bench_form_render", "BM_RenderLargestForm")
row("rendering the largest corpus form (with its PNG) / opening it", render.get("render_x") if render else None,
    "<= 3", lambda v: v <= 3, "x")

live = get("bench_live_slide", "BM_SlideFramesReachingThePage")
row("slide repaints reaching the live page (frames per s)", live.get("frames_per_second") if live else None,
    ">= 30", lambda v: v >= 30)

# The tool at scale, as whole processes: bench_scale prints each goal as a ratio of its own run.
for text, goal, ok in (
        ("open, 30,000 timers / 3,000", "<= 12", lambda v: v <= 12),
        ("open, 100,000 timers (s)", "<= 2", lambda v: v <= 2),
        ("design session, 5,000 adds / 500", "<= 12", lambda v: v <= 12),
        ("reopen of the saved 30,000-timer form / fresh open", "<= 1.2", lambda v: v <= 1.2),
        ("open of 20,000 components with 5,000 collectors / converting it", "<= 20", lambda v: v <= 20),
        ("its peak memory / its file size", "< 10", lambda v: v < 10),
        ("open, 8,000 collectors holding records / 4,000", "<= 2.4", lambda v: v <= 2.4),
        ("convert text to binary, Free Pascal's time / trovix's", ">= 10", lambda v: v >= 10),
        ("convert binary to text, Free Pascal's time / trovix's", ">= 10", lambda v: v >= 10),
        ("start-up of convert on a tiny form (ms)", "< 2", lambda v: v < 2),
        ("memory per collected component (KiB)", "< 1.5", lambda v: v < 1.5)):
    row(text, printed("bench_scale", text), goal, ok)

growth = get("bench_popup_growth", "BM_RightPressGrowth")
row("heap kept per right press (popup items)", growth.get("bytes_per_press") if growth else None,
    "kept on purpose", lambda v: True, " B")

print(f"machine: {model}, {cpus} logical processors; load average {load_before} before the runs, {load_after} after")
width = max(len(r[0]) for r in rows)
for what, value, goal, verdict in rows:
    print(f"{what:<{width}}  {value:>14}  goal {goal:<16} {verdict}")

print("\nabsolute times:")
for program in sorted(p[:-5] for p in os.listdir(out) if p.endswith(".json")):
    for name, b in (load(program) or {}).items():
        print(f"  {program:<24} {name:<32} {b['real_time']:>12.4g} {b.get('time_unit', 'ns')}")
PY
