#!/usr/bin/env bash
# Prints the speed figures of `webgrab simulate`, each with its target:
#   - the fast player: 10-level sessions per minute of wall time on every core (target 50,000);
#   - the physics player: the scaling efficiency of every core against one (target 90 %), the
#     sessions per second of one worker times the workers against those of all of them.
# Not part of CI: the machine's other load shows in the figures, so the script prints the load
# average before and after.
#
#   scripts/simulate-bench.sh [BUILD_DIR]     (default build/release, built here when missing)
#
# Settings (environment):
#   SIM_BENCH_JOBS             the cores (default: all, nproc)
#   SIM_BENCH_FAST_SESSIONS    sessions of the fast run (default 50000)
#   SIM_BENCH_PHYSICS_PER_JOB  physics sessions per worker in each scaling run (default 100)
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD=${1:-build/release}
JOBS=${SIM_BENCH_JOBS:-$(nproc)}
FAST_SESSIONS=${SIM_BENCH_FAST_SESSIONS:-50000}
PER_JOB=${SIM_BENCH_PHYSICS_PER_JOB:-100}

if [[ ! -x $BUILD/webgrab ]]; then
    cmake --preset release >/dev/null
    cmake --build --preset release -j3 --target webgrab
fi

MODEL=$(mktemp --suffix=.json)
# Sessions of exactly 10 levels: one launch per player, never in the background, never quitting.
cat >"$MODEL" <<'JSON'
{"sessionsPerPlayer": {"shape": "fixed", "value": 1},
 "levelsPerSession": {"shape": "fixed", "value": 10},
 "backgroundChancePerLevel": 0,
 "quitAfterAd": {"base": 0, "perAdPerMinute": 0, "max": 0}}
JSON

TIMES=$(mktemp)
trap 'rm -f "$MODEL" "$TIMES"' EXIT

# Runs the command; prints its wall time (as it reports it) and the CPU seconds of the run
# (user and system, every worker's), seconds.
run() {
    local wall
    wall=$(/usr/bin/time -f "%U %S" -o "$TIMES" "$BUILD/webgrab" simulate --model "$MODEL" "$@" |
        sed -n 's/.*wall time \([0-9.]*\) s$/\1/p')
    echo "$wall $(awk '{print $1 + $2}' "$TIMES")"
}

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
read -r t cpu < <(run --player fast --sessions "$FAST_SESSIONS" --jobs "$JOBS")
awk -v n="$FAST_SESSIONS" -v t="$t" -v cpu="$cpu" -v j="$JOBS" 'BEGIN {
    printf "fast player: %d sessions of 10 levels on %d jobs in %.1f s: %.0f sessions a minute (target 50000)\n",
        n, j, t, n / t * 60
    printf "  %.2f ms of CPU a session: %.0f sessions a minute on %d idle cores\n",
        cpu / n * 1000, j * 60 / (cpu / n), j }'

read -r t1 cpu1 < <(run --player physics --sessions "$PER_JOB" --jobs 1)
read -r tj cpuj < <(run --player physics --sessions $((PER_JOB * JOBS)) --jobs "$JOBS")
awk -v n="$PER_JOB" -v t1="$t1" -v tj="$tj" -v c1="$cpu1" -v cj="$cpuj" -v j="$JOBS" 'BEGIN {
    one = n / t1; all = n * j / tj
    printf "physics player: %.1f sessions/s on 1 job, %.1f on %d jobs: scaling efficiency %.0f %% (target 90 %%)\n",
        one, all, j, 100 * all / (one * j)
    printf "  CPU a session: %.1f ms on 1 job, %.1f ms on %d jobs; cores busy on %d jobs: %.1f\n",
        c1 / n * 1000, cj / (n * j) * 1000, j, j, cj / tj }'
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
