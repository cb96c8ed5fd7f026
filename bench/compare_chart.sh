#!/usr/bin/env bash
# Times `zephalon chart` of two builds of the program against an evaluation
# (`zephalon evaluate`, of the new build) of the same tick log, as
# compare_export.sh times the export; the two builds' CHART.SVG must be the
# same bytes.
#
#   bench/compare_chart.sh OLD_PROGRAM NEW_PROGRAM [RECORDS] [ROUNDS]
set -eu
. "$(dirname "$0")/bench_support.sh"
start_comparison 15 "$@"
compare_replacing chart CHART.SVG
