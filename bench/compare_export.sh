#!/usr/bin/env bash
# Times `zephalon export` of two builds of the program against an evaluation
# (`zephalon evaluate`, of the new build) of the same tick log, all three in
# each round as `make bench` runs them, so that they meet the same state of
# this machine (compare_replacing, bench_support.sh); the two builds'
# TICKS.CSV must be the same bytes.
#
#   bench/compare_export.sh OLD_PROGRAM NEW_PROGRAM [RECORDS] [ROUNDS]
set -eu
. "$(dirname "$0")/bench_support.sh"
start_comparison 15 "$@"
compare_replacing export TICKS.CSV
