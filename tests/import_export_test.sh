#!/usr/bin/env bash
# import and export as other tools and faults meet them. TICKS.CSV read back
# by Python's csv module and by the sqlite3 shell (.import --csv) gives the
# same rows, its ticks are the log's and its indicator column is the series
# of a first evaluation. An import with a fault at each of its writes,
# syncs and reads (ENOSPC, EIO: strace) leaves TICK.PRN as it was, with a
# message naming the file and status 1 or 2, and no journal; so does an
# export for TICKS.CSV (or puts the whole new one in its place, when the
# folder's sync after the rename fails), and no TICKS.TMP is left.
set -u
. "$(dirname "$0")/needs.sh"
needs python3 sqlite3 strace
program=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
checks=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() { checks=$((checks + 1)); }

# --------------------------------------------------------------- readers
mkdir "$work/read"
cd "$work/read" || exit 1
python3 - <<'LOG'
import random
random.seed(19)
with open("TICK.PRN", "w", newline="") as log:
    for i in range(3000):
        log.write("%02d/%02d/%02d   %d\r\n" % (i % 12 + 1, i % 28 + 1, 70 + i // 336, random.randint(-500, 500) or 1))
    # Dates a reader must take as they stand: a comma, a quote, no UTF-8.
    log.write('a,b   7\r\nsay"hi"   8\r\n\xff\xfe   9\r\n02/30/93   10\r\n')
LOG
"$program" export || fail "export: status $?"
"$program" evaluate || fail "evaluate: status $?"
check
python3 - TICKS.CSV SPRDSHT.FIL TICK.PRN <<'PY' || fail "Python's csv module reads TICKS.CSV otherwise"
import csv, sys
with open(sys.argv[1], newline="", encoding="utf-8") as f:
    rows = list(csv.reader(f))
assert rows[0] == ["date", "typed", "tick", "trend", "indicator"], rows[0]
rows = rows[1:]
log = open(sys.argv[3], "rb").read().decode("latin-1").split("\r\n")[:-1]
assert len(rows) == len(log), (len(rows), len(log))
for row, line in zip(rows, log):
    assert len(row) == 5, row
    typed, tick = line.split("   ")
    shown = typed.encode("latin-1").decode("utf-8", "replace").replace("\ufffd", "?")
    assert row[1] == shown, (row, line)
    assert int(row[2]) == int(tick), (row, line)
sheet = open(sys.argv[2], "rb").read().decode().split("\r\n")[:-1]
assert [r[4] for r in rows if r[4]] == sheet, "indicator column differs from SPRDSHT.FIL"
assert rows[0][0] == "1970-01-01" and rows[-1][0] == "" and rows[-4][1] == "a,b" and rows[-3][1] == 'say"hi"'
with open("rows.py", "w") as out:
    for row in rows:
        out.write("|".join(row) + "\n")
PY
check
sqlite3 -batch :memory: ".import --csv TICKS.CSV ticks" ".mode list" ".separator |" \
  "SELECT date, typed, tick, trend, indicator FROM ticks ORDER BY rowid;" > rows.sqlite 2> sqlite.err ||
  fail "sqlite3 could not import TICKS.CSV: $(cat sqlite.err)"
cmp -s rows.py rows.sqlite || fail "sqlite3 reads other rows than Python: $(diff rows.py rows.sqlite | head -4)"
check
[ "$(sqlite3 -batch :memory: ".import --csv TICKS.CSV ticks" "SELECT count(*) FROM ticks WHERE indicator <> '';")" == \
  "$(grep -c . SPRDSHT.FIL)" ] || fail "sqlite3 counts another number of indicator values"

# --------------------------------------------------------------- faults
# The import: an old log, a file of readings after it.
for day in $(seq -w 1 24); do printf '01/%s/93   %d\r\n' "$day" $((10#$day * 37 % 600 - 300)); done > "$work/old"
python3 - "$work/readings.csv" <<'CSV'
import datetime, sys
day = datetime.date(1993, 2, 1)
with open(sys.argv[1], "w") as f:
    f.write("Date,Close\n")
    for i in range(20000):
        f.write("%s,%d.00\n" % (day.isoformat(), (i * 37) % 1001 - 500 or 1))
        day += datetime.timedelta(1)
CSV
mkdir "$work/whole"
cp "$work/old" "$work/whole/TICK.PRN"
(cd "$work/whole" && "$program" import "$work/readings.csv" > /dev/null) || fail "the import without a fault failed"
cp "$work/whole/TICK.PRN" "$work/all"

run_dir="$work/run"
fresh() {
  rm -rf "$run_dir"; mkdir "$run_dir"
  cp "$work/old" "$run_dir/TICK.PRN"
  printf 'an earlier export\r\n' > "$run_dir/TICKS.CSV"
}

# The reads an injection counts: the readings' and the log's.
files=("$work/readings.csv" "$run_dir/TICK.PRN")

# $1: calls to trace, $2: the injection; the import's status in $status, its
# standard error in $run_dir/err.
import_with() {
  fresh
  local paths
  mapfile -t paths < <(only "$1" "${files[@]}")
  { (cd "$run_dir" && strace -o /dev/null "${paths[@]}" -e trace="$1" -e inject="$1:$2" "$program" import "$work/readings.csv" > /dev/null 2> err); } 2> /dev/null
  status=$?
}

for call in write fsync read; do
  # How many of them the import makes.
  fresh
  mapfile -t paths < <(only "$call" "${files[@]}")
  (cd "$run_dir" && strace -o "$work/trace" "${paths[@]}" -e trace=$call "$program" import "$work/readings.csv" > /dev/null)
  total=$(grep -c "^$call(" "$work/trace")
  [ "$total" -gt 0 ] || fail "no $call of the import seen"
  for ((n = 1; n <= total; n++)); do
    for error in ENOSPC EIO; do
      [ "$call" != write ] && [ "$error" == ENOSPC ] && continue
      import_with "$call" "error=$error:when=$n"
      what="import, $error at $call $n of $total"
      check
      if grep -q '; cannot write standard output' "$run_dir/err"; then
        # The records were added; the summary could not be written: no
        # failure (a retry must not add them again), and what was done said.
        [ "$status" -eq 0 ] || fail "$what: status $status"
        grep -qx "zephalon: 20000 records added to TICK.PRN; cannot write standard output: .*" "$run_dir/err" ||
          fail "$what: $(cat "$run_dir/err")"
        cmp -s "$run_dir/TICK.PRN" "$work/all" || fail "$what: TICK.PRN is not the old log plus every record"
      else
        cmp -s "$run_dir/TICK.PRN" "$work/old" || fail "$what: status $status, TICK.PRN changed"
        grep -q '^zephalon: cannot \(write\|read\|open\) ' "$run_dir/err" || fail "$what: no message naming a file: $(cat "$run_dir/err")"
        case "$status" in 1 | 2) ;; *) fail "$what: status $status" ;; esac
      fi
      [ ! -e "$run_dir/ZEPHALON.JNL" ] || fail "$what: the journal was left"
    done
  done
done

# The export: a fault at each write and sync leaves the earlier TICKS.CSV.
fresh
cp "$work/all" "$run_dir/TICK.PRN"
(cd "$run_dir" && strace -o "$work/trace" -e trace=write,fsync,rename "$program" export)
cp "$run_dir/TICKS.CSV" "$work/export"
for call in write fsync rename; do
  total=$(grep -c "^$call(" "$work/trace")
  for ((n = 1; n <= total; n++)); do
    fresh
    cp "$work/all" "$run_dir/TICK.PRN"
    { (cd "$run_dir" && strace -o /dev/null -e trace=$call -e inject=$call:error=EIO:when=$n "$program" export 2> err); } 2> /dev/null
    status=$?
    what="export, EIO at $call $n of $total"
    check
    [ "$status" -eq 1 ] || fail "$what: status $status"
    # The folder's sync comes after the rename: the new export is then in
    # place, whole, but not known to be on the disk.
    [ "$(cat "$run_dir/TICKS.CSV")" == $'an earlier export\r' ] || cmp -s "$run_dir/TICKS.CSV" "$work/export" ||
      fail "$what: TICKS.CSV is neither the earlier export nor the whole new one"
    [ ! -e "$run_dir/TICKS.TMP" ] || fail "$what: TICKS.TMP was left"
    grep -q '^zephalon: cannot write TICKS' "$run_dir/err" || fail "$what: $(cat "$run_dir/err")"
  done
done

echo "import and export ($checks checks): $((checks - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
