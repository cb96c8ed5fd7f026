# What the comparison scripts share, sourced by them.

# Reads OLD_PROGRAM NEW_PROGRAM [RECORDS] [ROUNDS] into old, new, records
# and rounds (ROUNDS defaults to the first argument), makes the scratch
# folder `work`, removed at the end, and the tick log in it.
start_comparison() {
  local default_rounds=$1
  shift
  old=$(realpath "$1")
  new=$(realpath "$2")
  records=${3:-1000000}
  rounds=${4:-$default_rounds}
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  make_bench_log "$work/TICK.PRN" "$records"
}

# The tick log the comparisons time: its dates run round the calendar over
# and over (so nearly every line is one the check names); its ticks run from
# -900 to 900, never 0.
#
#   make_bench_log FILE RECORDS
make_bench_log() {
  awk -v n="$2" 'BEGIN { srand(42); for (i = 0; i < n; i++) { t = int(rand() * 1801) - 900; if (t == 0) t = 300;
    printf "%02d/%02d/%02d   %d\r\n", i % 12 + 1, i % 28 + 1, i % 100, t } }' > "$1"
}

# An awk function for the reports: the median of v[1..n] (sorts v).
awk_median='
  function median(v, n,   i, j, t) {
    for (i = 2; i <= n; i++) for (j = i; j > 1 && v[j - 1] > v[j]; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
    return v[int((n + 1) / 2)]
  }'
