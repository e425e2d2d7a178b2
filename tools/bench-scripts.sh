#!/usr/bin/env bash
# Times each benchmark script in bench/scripts with our release orvelle-script
# and prints a Markdown table: best of N runs each (user + system CPU time).
#
#   tools/bench-scripts.sh [BUILD_DIR] [RUNS] [SCRIPT...]
#   BUILD_DIR defaults to build/release (must hold a Release orvelle-script);
#   SCRIPT names (without .lua) pick scripts, default all.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/release}"
runs="${2:-3}"
shift $(($# < 2 ? $# : 2))
build="$(cd "$build" 2>/dev/null && pwd || echo "$build")"
ours="$build/orvelle-script"
if [[ ! -x "$ours" ]]; then
  echo "no orvelle-script in $build (build it: cmake --build $build --target orvelle-script)" >&2
  exit 1
fi

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

if (($# > 0)); then
  scripts=()
  for name in "$@"; do scripts+=("$root/bench/scripts/$name.lua"); done
else
  scripts=("$root"/bench/scripts/*.lua)
fi

# CPU time of one run in milliseconds; output to the file named first.
cpu_ms() {
  local outfile="$1" t
  shift
  TIMEFORMAT='%3U %3S'
  t=$({ time "$@" >"$outfile" 2>&1; } 2>&1)
  echo "$t" | awk '{ printf "%d", ($1 + $2) * 1000 + 0.5 }'
}

# best[key] holds the best time so far of a script.
declare -A best
record() {
  local key="$1" ms="$2"
  if [[ -z "${best[$key]:-}" ]] || ((ms < best[$key])); then best[$key]=$ms; fi
}

for script in "${scripts[@]}"; do
  name=$(basename "$script" .lua)
  cd "$(dirname "$script")"
  for ((i = 0; i < runs; i++)); do
    record "ours:$name" "$(cpu_ms "$tmp/ours.$name" "$ours" "$script")"
  done
done

seconds() { echo "$1" | awk '{ printf "%.3f", $1 / 1000 }'; }

echo "| script | ours (s) |"
echo "|---|---|"
for script in "${scripts[@]}"; do
  name=$(basename "$script" .lua)
  echo "| $name | $(seconds "${best["ours:$name"]}") |"
done
