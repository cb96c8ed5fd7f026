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

# "elapsed processor" in microseconds for one run of PROGRAM WORDS... in the
# work folder. What the program says on standard error (the bench log's note
# of lines to look at) is dropped: only the times are read.
timed() {
  local TIMEFORMAT='%3R %3U %3S' times
  times=$( { time (cd "$work" && "$@" < /dev/null > /dev/null 2> /dev/null) ; } 2>&1 )
  awk '{ printf "%d %d\n", $1 * 1e6, ($2 + $3) * 1e6 }' <<< "$times"
}

# Times COMMAND, which replaces FILE in the work folder, by the old and the
# new build against an evaluation by the new one, all three in each round;
# which build runs COMMAND first changes from round to round. Prints the
# medians of the elapsed and processor times, the median of the ratios of
# each one's COMMAND to the evaluation of its round, and of NEW / OLD; the
# two builds' FILE must be the same bytes.
#
#   compare_replacing COMMAND FILE
compare_replacing() {
  local command=$1 file=$2 i e a b
  for ((i = 0; i < rounds; i++)); do
    rm -f "$work/OUTPUT" "$work/SPRDSHT.FIL"
    e=$(timed "$new" evaluate)
    if ((i % 2 == 0)); then
      a=$(timed "$old" "$command"); mv "$work/$file" "$work/old.$file"
      b=$(timed "$new" "$command")
    else
      b=$(timed "$new" "$command"); cp "$work/$file" "$work/new.$file"
      a=$(timed "$old" "$command"); mv "$work/$file" "$work/old.$file"; mv "$work/new.$file" "$work/$file"
    fi
    cmp -s "$work/old.$file" "$work/$file" || { echo "the two builds write different ${file}s" >&2; exit 1; }
    echo "$e $a $b"
  done | awk -v records="$records" -v rounds="$rounds" -v command="$command" "$awk_median"'
    { n++; e[n] = $1; ec[n] = $2; o[n] = $3; oc[n] = $4; w[n] = $5; wc[n] = $6
      ro[n] = $3 / $1; rw[n] = $5 / $1; r[n] = $5 / $3 }
    END {
      printf "%d records, %d rounds (elapsed ms, processor ms):\n", records, rounds
      printf "  evaluation %.1f, %.1f\n", median(e, n) / 1000, median(ec, n) / 1000
      printf "  old %s %.1f, %.1f (%.2fx the evaluation)\n", command, median(o, n) / 1000, median(oc, n) / 1000, median(ro, n)
      printf "  new %s %.1f, %.1f (%.2fx the evaluation)\n", command, median(w, n) / 1000, median(wc, n) / 1000, median(rw, n)
      printf "  new/old %.3f (median of the ratios within each round)\n", median(r, n)
    }'
}
