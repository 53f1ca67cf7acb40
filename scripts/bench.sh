#!/usr/bin/env bash
# Prints every performance figure of the game, each with its target, from one run of each
# measurement (medians where a measurement repeats). Not part of CI: it takes a few minutes.
#
#   scripts/bench.sh [BUILD_DIR]        (default build/release, built here when it is missing)
#
# Settings (environment):
#   BENCH_REPETITIONS    repetitions of each benchmark and headless run (default 5)
#   BENCH_STARTUP_RUNS   runs timed for the start-up median (default 20)
#   BENCH_RTF_LEVELS     levels of each headless speed run (default 1000)
#   BENCH_LEVELS         the two level counts of the memory figure (default "1000 10000")
#   BENCH_WINDOW_FRAMES  frames of the window figure (default 600)
#   BENCH_LEVEL_CHANGES  level changes of the level-change figure (default 1000, the count the
#                        target is set over; the benchmark takes about five minutes)
#   BENCH_BASELINE       a webgrab binary to compare the headless speed with, run after each run
#                        of this build (default none)
#   WEBGRAB_BENCH_DIR    where the runs keep their data folders (default /dev/shm, else /tmp)
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD

BUILD=${1:-build/release}
REPS=${BENCH_REPETITIONS:-5}
STARTUP_RUNS=${BENCH_STARTUP_RUNS:-20}
RTF_LEVELS=${BENCH_RTF_LEVELS:-1000}
LEVELS=${BENCH_LEVELS:-"1000 10000"}
WINDOW_FRAMES=${BENCH_WINDOW_FRAMES:-600}
LEVEL_CHANGES=${BENCH_LEVEL_CHANGES:-1000}

# --- What the frame benchmark is called -------------------------------------------------------
# The steady-state frame against its floor (the bare physics step of the same world): the
# benchmarks the filter selects and the line the benchmark prints with their ratio. Adjust these
# when the frame benchmark's names or its ratio line change.
FRAME_FILTER=${FRAME_FILTER:-'BM_SteadyStateFrame|BM_ReplayedPhysicsFrame|BM_FlungPileFrame|BM_ReplayedPileFrame'}
FRAME_BENCH=${FRAME_BENCH:-BM_SteadyStateFrame}
FRAME_RATIO_PATTERN=${FRAME_RATIO_PATTERN:-'^frame / '}
# The frame of flung characters in contact, against its own floor.
PILE_BENCH=${PILE_BENCH:-BM_FlungPileFrame}
PILE_RATIO_PATTERN=${PILE_RATIO_PATTERN:-'^pile frame / '}
# The level-change benchmark (bench/LevelChangeBench.cpp).
CHANGE_FILTER=${CHANGE_FILTER:-BM_LevelChangeFrames}

# --- Targets ----------------------------------------------------------------------------------
TARGET_RATIO=${TARGET_RATIO:-"at most 1.15"}
TARGET_ALLOCS=${TARGET_ALLOCS:-"0"}
TARGET_RTF=${TARGET_RTF:-"at least 1500"}
TARGET_SPEEDUP=${TARGET_SPEEDUP:-"at least 2.0"}
# A headless frame is 1/60 s of game time: 1500 x real time leaves it 11.1 us.
TARGET_US_PER_FRAME=${TARGET_US_PER_FRAME:-"at most 11.1"}
TARGET_STARTUP_MS=5
TARGET_CHANGE_US=500
TARGET_RSS="no growth: the larger run within 5 % of the smaller"
TARGET_FPS="higher than before, fewer draw calls"

if [ ! -x "$BUILD/webgrab" ] || [ ! -x "$BUILD/bench/webgrab_bench" ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release -j4 --target webgrab webgrab_bench
  BUILD=build/release
fi
WEBGRAB=$ROOT/$BUILD/webgrab
[ -x "$WEBGRAB" ] || WEBGRAB=$BUILD/webgrab
BENCH=$(dirname "$WEBGRAB")/bench/webgrab_bench
ASSETS=$ROOT/assets

if [ -z "${WEBGRAB_BENCH_DIR:-}" ]; then
  if [ -d /dev/shm ] && [ -w /dev/shm ]; then WEBGRAB_BENCH_DIR=/dev/shm; else WEBGRAB_BENCH_DIR=/tmp; fi
fi
export WEBGRAB_BENCH_DIR
WORK=$(mktemp -d "$WEBGRAB_BENCH_DIR/webgrab-figures-XXXXXX")
trap 'rm -rf "$WORK"' EXIT

RESULTS=$WORK/results
: >"$RESULTS"
# figure NAME VALUE TARGET
figure() { printf '%s\t%s\t%s\n' "$1" "$2" "$3" >>"$RESULTS"; }
median() { python3 -c 'import statistics,sys; v=[float(x) for x in sys.argv[1:]]; print("%.3f" % statistics.median(v) if v else "n/a")' "$@"; }

echo "webgrab figures: $WEBGRAB, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg)" >&2

# --- The frame against its floor, and its allocations ----------------------------------------
echo "frame benchmark ..." >&2
# Colour codes are stripped: the console reporter colours its rows even into a file.
plain() { sed 's/\x1b\[[0-9;]*m//g'; }
# median_counter FILE BENCH_PREFIX FIELD: the median aggregate's FIELD (a counter or real_time).
median_counter() {
  python3 - "$@" <<'EOF'
import json, sys
try:
    data = json.load(open(sys.argv[1]))
except (OSError, ValueError):
    data = {}
runs = [b for b in data.get("benchmarks", []) if b["name"].startswith(sys.argv[2])]
# The median aggregate when the benchmark repeated, else its one run.
chosen = [b for b in runs if b.get("aggregate_name") == "median"] or runs[:1]
v = chosen[0].get(sys.argv[3]) if chosen else None
print("n/a" if v is None else "%.3f" % v)
EOF
}
"$BENCH" --benchmark_filter="$FRAME_FILTER" --benchmark_repetitions="$REPS" --benchmark_color=false \
  --benchmark_report_aggregates_only=true --benchmark_out="$WORK/frame.json" \
  --benchmark_out_format=json 2>&1 | plain >"$WORK/frame.txt" || true
ratio=$(grep -E "$FRAME_RATIO_PATTERN" "$WORK/frame.txt" | grep -oE '[0-9]+\.[0-9]+' | head -1 || true)
cpu_ratio=$(grep -E "$FRAME_RATIO_PATTERN" "$WORK/frame.txt" | grep -oE '[0-9]+\.[0-9]+' | sed -n 2p || true)
figure "frame / floor (median of $REPS)" "${ratio:-n/a}" "$TARGET_RATIO"
figure "  the same by CPU time" "${cpu_ratio:-n/a}" "$TARGET_RATIO"
figure "  the frame, us (median)" "$(median_counter "$WORK/frame.json" "$FRAME_BENCH" real_time)" "-"
figure "allocations per steady frame (median)" \
  "$(median_counter "$WORK/frame.json" "$FRAME_BENCH" allocs_per_frame)" "$TARGET_ALLOCS"
figure "  of them by the physics library, through its allocator hook (median)" \
  "$(median_counter "$WORK/frame.json" "$FRAME_BENCH" physics_allocs_per_frame)" "$TARGET_ALLOCS"
pile_ratio=$(grep -E "$PILE_RATIO_PATTERN" "$WORK/frame.txt" | grep -oE '[0-9]+\.[0-9]+' | head -1 || true)
pile_cpu_ratio=$(grep -E "$PILE_RATIO_PATTERN" "$WORK/frame.txt" | grep -oE '[0-9]+\.[0-9]+' | sed -n 2p || true)
figure "flung-pile frame / its floor (median of $REPS)" "${pile_ratio:-n/a}" "$TARGET_RATIO"
figure "  the same by CPU time" "${pile_cpu_ratio:-n/a}" "$TARGET_RATIO"
figure "  the frame, us (median)" "$(median_counter "$WORK/frame.json" "$PILE_BENCH" real_time)" "-"
figure "  bodies awake in it (median of the per-frame mean)" \
  "$(median_counter "$WORK/frame.json" "$PILE_BENCH" awake_bodies)" "-"
figure "  allocations per frame (median)" \
  "$(median_counter "$WORK/frame.json" "$PILE_BENCH" allocs_per_frame)" "$TARGET_ALLOCS"
figure "  of them by the physics library (median)" \
  "$(median_counter "$WORK/frame.json" "$PILE_BENCH" physics_allocs_per_frame)" "$TARGET_ALLOCS"

# --- Headless speed ---------------------------------------------------------------------------
echo "headless runs ..." >&2
# summary_figures LINE: game seconds, wall seconds and frames of a summary line.
summary_figures() {
  python3 -c 'import re,sys; l=sys.argv[1]
g=float(re.search(r"game time ([0-9.]+) s",l).group(1)); w=float(re.search(r"wall time ([0-9.]+) s",l).group(1))
f=int(re.search(r"frames ([0-9]+)",l).group(1)); print(g,w,f)' "$1"
}
# headless_run BINARY DATA_DIR: its summary line.
headless_run() {
  # A fixed device profile: the machine's own memory, battery and network would change the game.
  "$1" --headless --device flagship --levels "$RTF_LEVELS" --seed 9 --assets "$ASSETS" \
    --data-dir "$2" 2>/dev/null | grep '^summary:'
}
rtfs=(); uss=(); speedups=()
for i in $(seq "$REPS"); do
  read -r game wall frames < <(summary_figures "$(headless_run "$WEBGRAB" "$WORK/headless-$i")")
  rtfs+=("$(python3 -c "print($game/$wall)")"); uss+=("$(python3 -c "print($wall*1e6/$frames)")")
  if [ -n "${BENCH_BASELINE:-}" ]; then
    # The baseline right after, so that both see the machine as it is now.
    read -r bgame bwall bframes < <(summary_figures "$(headless_run "$BENCH_BASELINE" "$WORK/baseline-$i")")
    speedups+=("$(python3 -c "print(($game/$wall)/($bgame/$bwall))")")
  fi
done
figure "headless real-time factor ($RTF_LEVELS levels, median of $REPS)" "$(median "${rtfs[@]}")" "$TARGET_RTF"
figure "headless us per frame (median of $REPS)" "$(median "${uss[@]}")" "$TARGET_US_PER_FRAME"
if [ -n "${BENCH_BASELINE:-}" ]; then
  figure "  speed against $BENCH_BASELINE, run by run (median of $REPS)" "$(median "${speedups[@]}")" "$TARGET_SPEEDUP"
fi

# --- Start-up to the first frame -------------------------------------------------------------
echo "start-up ..." >&2
read -r startup startcpu spawn < <(python3 - "$WEBGRAB" "$ASSETS" "$WORK/startup" "$STARTUP_RUNS" <<'EOF'
import resource, statistics, subprocess, sys, time
exe, assets, data, runs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
cmd = [exe, "--headless", "--frames", "1", "--assets", assets, "--data-dir", data]
subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)  # the data folder
def cpu():
    r = resource.getrusage(resource.RUSAGE_CHILDREN)
    return r.ru_utime + r.ru_stime
def timed(command):
    wall, used = [], []
    for _ in range(runs):
        c = cpu()
        t = time.perf_counter()
        subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        wall.append((time.perf_counter() - t) * 1000.0)
        used.append((cpu() - c) * 1000.0)
    return statistics.median(wall), statistics.median(used)
wall, used = timed(cmd)
spawn, _ = timed(["/bin/true"])
print("%.2f %.2f %.2f" % (wall, used, spawn))
EOF
)
libs=$(LD_DEBUG=libs "$WEBGRAB" --headless --frames 1 --assets "$ASSETS" --data-dir "$WORK/startup" 2>&1 \
  >/dev/null | grep -c 'calling init:' || true)
sdl=$(LD_DEBUG=libs "$WEBGRAB" --headless --frames 1 --assets "$ASSETS" --data-dir "$WORK/startup" 2>&1 \
  >/dev/null | grep 'calling init:' | grep -ciE 'SDL|libGL|libEGL|epoxy|pulse|asound|X11|wayland' || true)
figure "start-up to the first frame, headless, ms (median of $STARTUP_RUNS)" "$startup" "under $TARGET_STARTUP_MS"
figure "  its CPU time (user + system), ms (median)" "$startcpu" "-"
figure "  starting /bin/true on this machine, ms (median, for reference)" "$spawn" "-"
figure "shared libraries loaded headless (of them windowing, GL or sound)" "$libs ($sdl)" "(0 of them windowing, GL or sound)"

# --- The frames of level changes -------------------------------------------------------------
echo "level changes ($LEVEL_CHANGES) ..." >&2
WEBGRAB_BENCH_LEVEL_CHANGES=$LEVEL_CHANGES "$BENCH" --benchmark_filter="$CHANGE_FILTER" \
  --benchmark_repetitions=1 --benchmark_color=false \
  --benchmark_out="$WORK/change.json" --benchmark_out_format=json 2>&1 | plain >"$WORK/change.txt" || true
change() { median_counter "$WORK/change.json" "$CHANGE_FILTER" "$1"; }
figure "level-change frame, us of CPU, p50 / p99 / max ($LEVEL_CHANGES changes, each by its costliest frame)" \
  "$(change change_p50_us) / $(change change_p99_us) / $(change change_max_us)" "max at most $TARGET_CHANGE_US"
figure "  the same frames by the wall clock, us, p50 / p99 / max" \
  "$(change change_p50_wall_us) / $(change change_p99_wall_us) / $(change change_max_wall_us)" "-"
figure "  changes over $TARGET_CHANGE_US us of CPU" "$(change changes_over_target)" "0"
figure "  worst other frame, us of CPU (same run, for comparison)" "$(change worst_other_frame_us)" "-"

# --- Memory after many levels ----------------------------------------------------------------
for n in $LEVELS; do
  echo "memory after $n levels ..." >&2
  /usr/bin/time -o "$WORK/rss-$n.txt" -f '%M' "$WEBGRAB" --headless --levels "$n" --seed 9 \
    --assets "$ASSETS" --data-dir "$WORK/rss-$n" >/dev/null 2>&1 || true
  rss=$(tail -1 "$WORK/rss-$n.txt")
  figure "RSS after $n levels, MiB" "$(python3 -c "print('%.1f' % (${rss:-0}/1024))")" "$TARGET_RSS"
done

# --- The window under the software renderer --------------------------------------------------
echo "window ..." >&2
if command -v xvfb-run >/dev/null; then
  fpss=(); calls=""
  for i in $(seq "$REPS"); do
    line=$(LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy xvfb-run -a -s '-screen 0 1280x720x24' \
      "$WEBGRAB" --screenshot "$WORK/window.png" --frames "$WINDOW_FRAMES" --bot --seed 3 --level 5 \
      --assets "$ASSETS" --data-dir "$WORK/window-$i" 2>/dev/null | grep '^summary:' || true)
    f=$(grep -oE '[0-9.]+ fps' <<<"$line" | cut -d' ' -f1 || true)
    [ -n "$f" ] && fpss+=("$f")
    c=$(grep -oE 'draw calls [0-9]+' <<<"$line" | cut -d' ' -f3 || true)
    [ -n "$c" ] && calls=$c
  done
  figure "window fps, software renderer under Xvfb (median of $REPS)" "$(median "${fpss[@]}")" "$TARGET_FPS"
  figure "draw calls of the last frame (level 5)" "${calls:-n/a}" "fewer than before"
else
  figure "window fps" "n/a (no xvfb-run)" "$TARGET_FPS"
fi

echo
python3 - "$RESULTS" <<'EOF'
import sys
rows = [l.rstrip("\n").split("\t") for l in open(sys.argv[1]) if l.strip()]
w0 = max(len(r[0]) for r in rows); w1 = max(len(r[1]) for r in rows)
print("%-*s  %-*s  %s" % (w0, "figure", w1, "value", "target"))
for name, value, target in rows:
    print("%-*s  %-*s  %s" % (w0, name, w1, value, target))
EOF
