#!/usr/bin/env bash
# Runs the amount operations of bench_amounts and the same operations through
# break_infinity.js in node, alternating rounds, and prints the ratio per operation.
# break_infinity.js is installed from the npm registry into the build folder (it is
# not part of the repository). Not part of the test suite.
#
#   bench/break_infinity/run.sh [build folder, default build/release] [rounds, default 5]
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="$(realpath -m "${1:-$root/build/release}")"
rounds="${2:-5}"
bench="$build/bench/bench_amounts"

if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  echo "break_infinity comparison skipped: node and npm are not installed" \
       "(install Node.js to run it)." >&2
  exit 0
fi
if [ ! -x "$bench" ]; then
  echo "break_infinity comparison: $bench is missing; build it first:" \
       "cmake --preset release && cmake --build --preset release --target bench_amounts" >&2
  exit 1
fi

modules="$build/break_infinity"
if [ ! -f "$modules/node_modules/break_infinity.js/package.json" ]; then
  mkdir -p "$modules"
  echo "installing break_infinity.js 2.2.0 into $modules" >&2
  npm install --silent --no-audit --no-fund --no-save --prefix "$modules" break_infinity.js@2.2.0 >&2
fi

exec node "$here/compare.js" "$bench" "$modules/node_modules/break_infinity.js" "$rounds"
