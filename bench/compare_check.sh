#!/usr/bin/env bash
# Times `zephalon check` of two builds of the program on the same tick log,
# beside an evaluation of that log by the new build, all three in each
# round so that they meet the same state of this machine; prints each
# one's median, the median of the ratios of each check to the evaluation
# within each round, and of NEW / OLD. The two checks must write the same
# findings and end with the same status; timed, they write to /dev/null, as
# `make bench` has them.
#
#   bench/compare_check.sh OLD_PROGRAM NEW_PROGRAM [RECORDS] [ROUNDS]
#
# The log is the one `make bench` makes: its dates run round the calendar
# over and over, so nearly every line is named.
set -eu
. "$(dirname "$0")/bench_support.sh"
start_comparison 15 "$@"

# Microseconds one evaluation takes, writing its files new each time.
evaluate() {
  rm -f "$work/OUTPUT" "$work/SPRDSHT.FIL"
  sync -f "$work/TICK.PRN"
  local start=${EPOCHREALTIME/./}
  (cd "$work" && printf 24 | "$new" > /dev/null) || [ $? -eq 52 ]
  echo $((${EPOCHREALTIME/./} - start))
}

# Microseconds one check takes.
check() {
  sync -f "$work/TICK.PRN"
  local start=${EPOCHREALTIME/./}
  (cd "$work" && "$1" check > /dev/null) || [ $? -eq 1 ]
  echo $((${EPOCHREALTIME/./} - start))
}

# The findings and status of each build, compared once.
for build in old new; do
  status=0
  (cd "$work" && "${!build}" check > "$work/$build.found") || status=$?
  echo "$status" > "$work/$build.status"
done
cmp -s "$work/old.found" "$work/new.found" || { echo "the two builds write different findings" >&2; exit 1; }
cmp -s "$work/old.status" "$work/new.status" || { echo "the two builds end with different statuses" >&2; exit 1; }

for ((i = 0; i < rounds; i++)); do
  e=$(evaluate)
  if ((i % 2 == 0)); then
    a=$(check "$old")
    b=$(check "$new")
  else
    b=$(check "$new")
    a=$(check "$old")
  fi
  echo "$e $a $b"
done | awk -v records="$records" -v rounds="$rounds" "$awk_median"'
  { n++; e[n] = $1; o[n] = $2; w[n] = $3; ro[n] = $2 / $1; rw[n] = $3 / $1; r[n] = $3 / $2 }
  END { printf "%d records, %d rounds: evaluation %.1f ms, old check %.1f ms (%.2fx), new check %.1f ms (%.2fx), new/old %.3f\n",
               records, rounds, median(e, n) / 1000, median(o, n) / 1000, median(ro, n), median(w, n) / 1000,
               median(rw, n), median(r, n)
        print "(x: median of the ratios to the evaluation within each round)" }'
