#!/usr/bin/env bash
# Times the evaluation (menu choice 2 through a pipe) of two builds of the
# program on the same tick log, both in each round, so that both meet the
# same state of this machine; prints each one's median and the
# median of the ratios NEW / OLD within each round.
#
#   bench/compare_builds.sh OLD_PROGRAM NEW_PROGRAM [RECORDS] [ROUNDS]
set -eu
. "$(dirname "$0")/bench_support.sh"
start_comparison 21 "$@"

# Microseconds one evaluation takes, writing its files new each time; its
# report is kept as NAME.OUTPUT.
run() {
  rm -f "$work/OUTPUT" "$work/SPRDSHT.FIL"
  sync -f "$work/TICK.PRN"  # what the run before left to write out is written out first
  local start=${EPOCHREALTIME/./}
  (cd "$work" && printf 24 | "$1" > /dev/null) || [ $? -eq 52 ]
  echo $((${EPOCHREALTIME/./} - start))
  cp "$work/OUTPUT" "$work/$2.OUTPUT"
}

# A run right after another met the disk still writing out the other's
# files: one build timed against itself came out 1.4 times slower in second
# place. Hence the sync before each run, and which build runs first changes
# from round to round.
for ((i = 0; i < rounds; i++)); do
  if ((i % 2 == 0)); then
    a=$(run "$old" old)
    b=$(run "$new" new)
  else
    b=$(run "$new" new)
    a=$(run "$old" old)
  fi
  cmp -s "$work/old.OUTPUT" "$work/new.OUTPUT" || { echo "the two builds write different reports" >&2; exit 1; }
  echo "$a $b"
done | awk -v records="$records" -v rounds="$rounds" "$awk_median"'
  { n++; o[n] = $1; w[n] = $2; r[n] = $2 / $1 }
  END { printf "%d records, %d rounds: old %.1f ms, new %.1f ms, new/old %.3f (median of the ratios)\n",
               records, rounds, median(o, n) / 1000, median(w, n) / 1000, median(r, n) }' 
