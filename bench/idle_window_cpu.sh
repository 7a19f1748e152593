#!/usr/bin/env bash
# CPU share of the game's window left alone, in a real X window under Xvfb:
#  1. the game itself (a new player's scene at 60 frames a second) for SECONDS, its
#     CPU time read from /proc/<pid>/stat after a warm-up and at the end;
#  2. bench_battery_saver in the same kind of window: a returning player's full board
#     and track at 60 and at the battery saver's 30 frames a second (the `_whole` rows
#     draw every frame whole instead of only where it changed).
# Usage: bench/idle_window_cpu.sh [build folder (build/release)] [seconds (20)]
# (GAME= and BENCH= name other executables, e.g. an older build to compare with).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
seconds=${2:-20}
warmup=5
game=${GAME:-$build/app/carmerge}
bench=${BENCH:-$build/bench/bench_battery_saver}
command -v xvfb-run >/dev/null || { echo "xvfb-run is missing (Debian package xvfb)"; exit 1; }
[ -x "$game" ] || { echo "no game at $game: build first"; exit 1; }

export SDL_RENDER_DRIVER=${SDL_RENDER_DRIVER:-software}
export SDL_AUDIODRIVER=dummy
# The software renderer's pixels go to X as they are, not through a GL texture.
export SDL_FRAMEBUFFER_ACCELERATION=${SDL_FRAMEBUFFER_ACCELERATION:-0}
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

# Ticks of user and system time of a process (fields 14 and 15 of its stat line).
ticks() { awk '{sub(/.*\) /, ""); print $12 + $13}' "/proc/$1/stat"; }

run_game() {
  XDG_DATA_HOME=$home "$game" --mute --data-dir "$home/store" --seconds $((seconds + warmup + 5)) >/dev/null 2>&1 &
  local pid=$!
  sleep "$warmup"
  local t0 s0 t1 s1
  t0=$(ticks "$pid"); s0=$(date +%s.%N)
  sleep "$seconds"
  t1=$(ticks "$pid"); s1=$(date +%s.%N)
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  awk -v t="$((t1 - t0))" -v hz="$(getconf CLK_TCK)" -v a="$s0" -v b="$s1" \
    'BEGIN { printf "game window, new player, 60 fps: %.1f %% of a core over %.0f s\n", 100 * t / hz / (b - a), b - a }'
}
# Inside the X display: this script again, with the display set.
if [ "${IDLE_WINDOW_INSIDE:-}" = 1 ]; then
  run_game
  exit 0
fi
IDLE_WINDOW_INSIDE=1 GAME=$game xvfb-run -a -s "-screen 0 1024x1024x24" bash "$0" "$build" "$seconds"
if [ -x "$bench" ]; then
  SDL_VIDEODRIVER=x11 xvfb-run -a -s "-screen 0 1024x1024x24" "$bench" --benchmark_counters_tabular=true 2>/dev/null |
    grep -E "BM_|cpu_pct|Benchmark" || true
fi
