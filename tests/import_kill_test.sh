#!/usr/bin/env bash
# A large import (every day from February 1969 to the end of 2068) killed by
# SIGKILL at many moments: spread over its run by time, and at each of its
# writes, syncs and the journal's removal (strace). After each kill the next
# start of the menu repairs TICK.PRN from the journal: the log is then the
# old one or the old one plus every record of the file, never in between,
# and no journal is left. Then a merge of those days into a log of every
# other day, killed at each of its opens, writes, syncs, renames and
# removals: TICK.PRN is at every moment the old log or the new one, whole,
# and ZEPHALON.BAK none, the one before, or this merge's copy of the old log.
set -u
. "$(dirname "$0")/needs.sh"
needs strace python3
program=$(realpath "$1")
kills=${2:-40}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
checks=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for day in $(seq -w 1 24); do printf '01/%s/69   %d\r\n' "$day" $((10#$day * 37 % 600 - 300)); done > "$work/old"
python3 - "$work/readings.csv" <<'CSV'
import datetime, sys
day, last = datetime.date(1969, 2, 1), datetime.date(2068, 12, 31)
with open(sys.argv[1], "w") as f:
    f.write("Date,Open,High,Low,Close,Adj Close,Volume\n")
    i = 0
    while day <= last:
        f.write("%s,1,2,3,%d.00,4,5\n" % (day.isoformat(), (i * 37) % 1001 - 500 or 1))
        day += datetime.timedelta(1)
        i += 1
CSV

run_dir="$work/run"
fresh() {
  rm -rf "$run_dir"; mkdir "$run_dir"
  cp "$work/old" "$run_dir/TICK.PRN"
}

# One undisturbed import: the log it leaves, and how long it takes.
fresh
start=$(date +%s%N)
(cd "$run_dir" && "$program" import "$work/readings.csv" > /dev/null) || fail "the import without a kill failed"
took=$(( ($(date +%s%N) - start) / 1000 ))  # microseconds
cp "$run_dir/TICK.PRN" "$work/all"

# Kills that came while the records were being added (a journal was left):
# the moments must reach into the append, or the test shows nothing.
repairs=0
next_start_leaves_whole() {
  [ -e "$run_dir/ZEPHALON.JNL" ] && repairs=$((repairs + 1))
  (cd "$run_dir" && printf 4 | "$program" > /dev/null)
  cmp -s "$run_dir/TICK.PRN" "$work/old" || cmp -s "$run_dir/TICK.PRN" "$work/all" ||
    fail "$1, then the menu's start: TICK.PRN is $(stat -c %s "$run_dir/TICK.PRN") bytes, ends $(tail -c 20 "$run_dir/TICK.PRN" | od -An -c | tr -s ' ')"
  [ ! -e "$run_dir/ZEPHALON.JNL" ] || fail "$1: the journal is still there after the next start"
  checks=$((checks + 1))
}

# Kills at moments spread over twice the import's run.
for ((i = 0; i < kills; i++)); do
  fresh
  delay=$(( took * 2 * i / kills ))
  {
    (cd "$run_dir" && exec "$program" import "$work/readings.csv" > /dev/null) &
    pid=$!
    sleep "$(printf '%d.%06d' $((delay / 1000000)) $((delay % 1000000)))"
    kill -KILL "$pid"
    wait "$pid"
  } 2> /dev/null
  next_start_leaves_whole "kill after $delay us of $took"
done

# Kills at each write, sync, truncation and removal.
fresh
(cd "$run_dir" && strace -o "$work/trace" -e trace=write,fsync,ftruncate,unlink "$program" import "$work/readings.csv" > /dev/null)
for call in write fsync ftruncate unlink; do
  total=$(grep -c "^$call(" "$work/trace")
  for ((n = 1; n <= total; n++)); do
    fresh
    { (cd "$run_dir" && strace -o /dev/null -e trace=$call -e inject=$call:signal=KILL:when=$n "$program" import "$work/readings.csv" > /dev/null); } 2> /dev/null
    next_start_leaves_whole "kill at $call $n of $total"
  done
done

checks=$((checks + 1))
[ "$repairs" -gt 0 ] || fail "no kill came while the records were being added"

# The merge: the log holds every other day of the file's, with its ticks.
awk -F, 'NR > 1 && NR % 2 == 0 { split($1, d, "-"); printf "%s/%s/%s   %d\r\n", d[2], d[3], substr(d[1], 3), $5 }' \
  "$work/readings.csv" > "$work/merge-old"
fresh_merge() {
  rm -rf "$run_dir"; mkdir "$run_dir"
  cp "$work/merge-old" "$run_dir/TICK.PRN"
  if [ "$1" == previous ]; then printf '01/01/80   1\r\n' > "$run_dir/ZEPHALON.BAK"; fi
}
fresh_merge none
(cd "$run_dir" && "$program" import --merge "$work/readings.csv" > /dev/null) || fail "the merge without a kill failed"
cp "$run_dir/TICK.PRN" "$work/merged"
cmp -s "$run_dir/ZEPHALON.BAK" "$work/merge-old" || fail "the merge without a kill left another ZEPHALON.BAK"
cmp -s "$work/merged" "$work/merge-old" && fail "the merge without a kill left the log as it was"
merge_leaves_whole() {
  checks=$((checks + 1))
  cmp -s "$run_dir/TICK.PRN" "$work/merge-old" || cmp -s "$run_dir/TICK.PRN" "$work/merged" ||
    fail "$1: TICK.PRN is $(stat -c %s "$run_dir/TICK.PRN") bytes, neither the old log nor the new"
  if [ -e "$run_dir/ZEPHALON.BAK" ]; then
    cmp -s "$run_dir/ZEPHALON.BAK" "$work/merge-old" ||
      { [ "$2" == previous ] && [ "$(cat "$run_dir/ZEPHALON.BAK")" == $'01/01/80   1\r' ]; } ||
      fail "$1: ZEPHALON.BAK is $(stat -c %s "$run_dir/ZEPHALON.BAK") bytes, neither the one before nor the old log"
  elif [ "$2" == previous ]; then
    fail "$1: the ZEPHALON.BAK from before is gone"
  fi
  [ ! -e "$run_dir/ZEPHALON.JNL" ] || fail "$1: a merge left a journal"
  # Killed between the two replaces: the log as it was, and its copy.
  cmp -s "$run_dir/TICK.PRN" "$work/merge-old" && cmp -s "$run_dir/ZEPHALON.BAK" "$work/merge-old" && between=$((between + 1))
  # The next merge ends what this one began.
  (cd "$run_dir" && "$program" import --merge "$work/readings.csv" > /dev/null 2>&1) || fail "$1: the next merge failed"
  cmp -s "$run_dir/TICK.PRN" "$work/merged" || fail "$1: the next merge did not leave the new log"
}
fresh_merge none
(cd "$run_dir" && strace -o "$work/trace" -e trace=openat,write,fsync,rename,unlink \
  "$program" import --merge "$work/readings.csv" > /dev/null)
merge_kills=0
between=0
for call in openat write fsync rename unlink; do
  total=$(grep -c "^$call(" "$work/trace")
  for ((n = 1; n <= total; n++)); do
    for before in none previous; do
      fresh_merge $before
      { (cd "$run_dir" && strace -o /dev/null -e trace=$call -e inject=$call:signal=KILL:when=$n \
        "$program" import --merge "$work/readings.csv" > /dev/null); } 2> /dev/null
      merge_leaves_whole "a merge killed at $call $n of $total" $before
      merge_kills=$((merge_kills + 1))
    done
  done
done
checks=$((checks + 1))
[ "$between" -gt 0 ] || fail "no kill of a merge came between its backup and its log"

echo "import kill tests ($kills moments, $repairs kills in an append, $merge_kills kills in a merge, $checks checks): $((checks - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
