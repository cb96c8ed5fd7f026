#!/usr/bin/env bash
# Makes the expected chart of each log here with the given program, given
# the words of the folder's ARGS file after "chart" where it has one:
#   tests/data/charts/make_charts.sh build/zephalon
# Review every chart (rsvg-convert CHART.SVG -o chart.png) before committing.
set -eu
program=$(realpath "$1")
cd "$(dirname "$0")"
for log in */TICK.PRN; do
  dir=$(dirname "$log")
  work=$(mktemp -d)
  cp "$log" "$work/TICK.PRN"
  args=()
  [ -f "$dir/ARGS" ] && read -r -a args < "$dir/ARGS"
  (cd "$work" && "$program" chart "${args[@]}")
  cp "$work/CHART.SVG" "$dir/expected.CHART.SVG"
  rm -rf "$work"
done
