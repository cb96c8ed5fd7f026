#!/usr/bin/env bash
# Times `zephalon export` of two builds of the program against an evaluation
# (`zephalon evaluate`, of the new build) of the same tick log, all three in
# each round as `make bench` runs them, so that they meet the same state of
# this machine; which export runs first changes from round to round. Prints
# the medians of the elapsed and processor times, the median of the ratios
# of each export to the evaluation of its round, and of NEW / OLD; the two
# builds' TICKS.CSV must be the same bytes.
#
#   bench/compare_export.sh OLD_PROGRAM NEW_PROGRAM [RECORDS] [ROUNDS]
set -eu
. "$(dirname "$0")/bench_support.sh"
start_comparison 15 "$@"

# "elapsed processor" in microseconds for one run of PROGRAM WORDS... in the
# work folder.
timed() {
  local TIMEFORMAT='%3R %3U %3S' times
  times=$( { time (cd "$work" && "$@" < /dev/null > /dev/null) ; } 2>&1 )
  awk '{ printf "%d %d\n", $1 * 1e6, ($2 + $3) * 1e6 }' <<< "$times"
}

for ((i = 0; i < rounds; i++)); do
  rm -f "$work/OUTPUT" "$work/SPRDSHT.FIL"
  e=$(timed "$new" evaluate)
  if ((i % 2 == 0)); then
    a=$(timed "$old" export); mv "$work/TICKS.CSV" "$work/old.CSV"
    b=$(timed "$new" export)
  else
    b=$(timed "$new" export); cp "$work/TICKS.CSV" "$work/new.CSV"
    a=$(timed "$old" export); mv "$work/TICKS.CSV" "$work/old.CSV"; mv "$work/new.CSV" "$work/TICKS.CSV"
  fi
  cmp -s "$work/old.CSV" "$work/TICKS.CSV" || { echo "the two builds write different exports" >&2; exit 1; }
  echo "$e $a $b"
done | awk -v records="$records" -v rounds="$rounds" "$awk_median"'
  { n++; e[n] = $1; ec[n] = $2; o[n] = $3; oc[n] = $4; w[n] = $5; wc[n] = $6
    ro[n] = $3 / $1; rw[n] = $5 / $1; r[n] = $5 / $3 }
  END {
    printf "%d records, %d rounds (elapsed ms, processor ms):\n", records, rounds
    printf "  evaluation %.1f, %.1f\n", median(e, n) / 1000, median(ec, n) / 1000
    printf "  old export %.1f, %.1f (%.2fx the evaluation)\n", median(o, n) / 1000, median(oc, n) / 1000, median(ro, n)
    printf "  new export %.1f, %.1f (%.2fx the evaluation)\n", median(w, n) / 1000, median(wc, n) / 1000, median(rw, n)
    printf "  new/old %.3f (median of the ratios within each round)\n", median(r, n)
  }'
