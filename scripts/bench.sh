#!/usr/bin/env bash
# Runs the benchmark programs under Wine, one after the other. The Wine
# prefix is booted first with all of its output sent nowhere: the daemons
# that boot starts live on after the benchmarks, and must not hold the
# caller's output open (a pipe would wait for them).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/wine-run" cmd /c exit </dev/null >/dev/null 2>&1
for program in "$@"; do
  "$root/scripts/wine-run" "$program" </dev/null
done
