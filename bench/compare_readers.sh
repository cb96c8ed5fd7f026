#!/usr/bin/env bash
# Times the readers of the log, `zephalon evaluate` and `zephalon show`, of
# two builds of the program on the same tick log, both in each round, so
# that both meet the same state of this machine; prints each one's median
# and the median of the ratios NEW / OLD within each round. It times two
# three logs of RECORDS records (36,525 unless given, the days of 1969 to
# 2068): one of a record for each day, in order, with nothing to look at;
# the same days written yyyy-mm-dd, every line one the check names by
# itself, so that its rules run on every line; and the one
# bench/compare_builds.sh times, whose dates run round the calendar, so that
# nearly every line is one the check names beside the lines above. The two
# builds' reports must be the same bytes, and so must their tables (the
# summary's dates may be written otherwise).
#
#   bench/compare_readers.sh OLD_PROGRAM NEW_PROGRAM [RECORDS] [ROUNDS]
set -eu
. "$(dirname "$0")/bench_support.sh"
set -- "$1" "$2" "${3:-36525}" "${4:-21}"
start_comparison 21 "$@"
mv "$work/TICK.PRN" "$work/round.PRN"
# A record for each day from 01/01/1969 on, ticks as make_bench_log has them.
awk -v n="$records" 'BEGIN { srand(42); split("31 28 31 30 31 30 31 31 30 31 30 31", days, " ");
    y = 1969; m = 1; d = 1
    for (i = 0; i < n; i++) {
      t = int(rand() * 1801) - 900; if (t == 0) t = 300
      printf "%02d/%02d/%02d   %d\r\n", m, d, y % 100, t
      last = days[m] + (m == 2 && y % 4 == 0 && (y % 100 != 0 || y % 400 == 0))
      if (++d > last) { d = 1; if (++m > 12) { m = 1; y++ } }
    } }' > "$work/days.PRN"
awk '{ y = substr($0, 7, 2); print (y >= 69 ? "19" : "20") y "-" substr($0, 1, 2) "-" substr($0, 4, 2) substr($0, 9) }' \
  "$work/days.PRN" > "$work/iso.PRN"

# Microseconds one run of `PROGRAM COMMAND` takes; an evaluation writes its
# files new each time. Its output is kept as NAME.out, its report as
# NAME.OUTPUT.
run() {
  rm -f "$work/OUTPUT" "$work/SPRDSHT.FIL"
  sync -f "$work/TICK.PRN"  # what the run before left to write out is written out first
  local start=${EPOCHREALTIME/./}
  (cd "$work" && "$1" "$2" > "$work/$3.out" 2> /dev/null)
  echo $((${EPOCHREALTIME/./} - start))
  [ "$2" != evaluate ] || cp "$work/OUTPUT" "$work/$3.OUTPUT"
}

for log in days iso round; do
  cp "$work/$log.PRN" "$work/TICK.PRN"
  case $log in
    days) what="a record for each day, nothing to look at" ;;
    iso) what="the same days as yyyy-mm-dd, every line to look at" ;;
    round) what="dates round the calendar, $(cd "$work" && "$new" check | tail -n 1 | sed 's/.*, //')" ;;
  esac
  for command in evaluate show; do
    # Which build runs first changes from round to round (see
    # compare_builds.sh).
    for ((i = 0; i < rounds; i++)); do
      if ((i % 2 == 0)); then
        a=$(run "$old" $command old)
        b=$(run "$new" $command new)
      else
        b=$(run "$new" $command new)
        a=$(run "$old" $command old)
      fi
      if [ $command == evaluate ]; then
        cmp -s "$work/old.OUTPUT" "$work/new.OUTPUT" || { echo "the two builds write different reports" >&2; exit 1; }
      else
        cmp -s <(sed '$d' "$work/old.out") <(sed '$d' "$work/new.out") ||
          { echo "the two builds show different tables" >&2; exit 1; }
      fi
      echo "$a $b"
    done | awk -v records="$records" -v rounds="$rounds" -v command="$command" -v what="$what" "$awk_median"'
      { n++; o[n] = $1; w[n] = $2; r[n] = $2 / $1 }
      END { printf "%s, %d records (%s), %d rounds: old %.2f ms, new %.2f ms, new/old %.3f (median of the ratios)\n",
                   command, records, what, rounds, median(o, n) / 1000, median(w, n) / 1000, median(r, n) }'
  done
done
