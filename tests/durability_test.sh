#!/usr/bin/env bash
# The order of the durable steps a power cut relies on, as the system calls
# show it (strace), for every way the program adds to a file or replaces
# one. An addition (a record of the dialogue, add, an import, a series):
# the journal written and synced, the folder synced, then the data, the
# data synced, then the journal removed. A replace (CHART.SVG, TICKS.CSV,
# and a merge's ZEPHALON.BAK, then its TICK.PRN): the new file synced,
# renamed over the old, the folder synced. The report
# (OUTPUT), which any evaluation makes again, is not synced: it is renamed
# once the series is synced, before the series' journal goes.
set -u
. "$(dirname "$0")/needs.sh"
needs strace
work=$(realpath "$(mktemp -d)")
trap 'rm -rf "$work"' EXIT
# A copy of its own: the program's processes here are no other test's.
cp "$(realpath "$1")" "$work/zephalon"
failures=0
checks=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for i in $(seq 1 30); do printf '01/%02d/93   %d\r\n' "$i" $((i * 37 % 200 - 100)); done > "$work/log"
printf 'Date,Close\n1994-01-01,5\n1994-01-02,6\n1994-01-03,7\n' > "$work/readings.csv"

# Runs ARGS... (keys from $keys) in a fresh folder under strace and prints
# one letter a call, for the data file $data and the temporary file $temp:
#   j J  a write and a sync of the journal    u  the journal removed
#   w s  a write and a sync of $data          f  a sync of the folder
#   t T  a write and a sync of $temp          r  $temp renamed over its file
#   b    a sync of $temp made beside the program (its own thread)
#   p    a run of writes to standard output (prompts, the menu)
letters() {
  local data=$1 temp=$2
  shift 2
  rm -rf "$work/run" && mkdir "$work/run"
  cp "$work/log" "$work/run/TICK.PRN"
  printf '1.0000\r\n' > "$work/run/SPRDSHT.FIL"
  (cd "$work/run" && strace -f -y -o "$work/trace" -e trace=write,fsync,fdatasync,rename,unlink \
    ../zephalon "$@" < "$work/keys" > /dev/null 2>&1)
  # A sync made beside the program (a thread of its own) is a b: only the
  # program's own sync counts for the order.
  awk '{ if (main == "") main = $1; if ($1 != main && $2 ~ /^f(data)?sync\(/) sub(/sync\(/, "bgsync(", $2);
         $1 = ""; sub(/^ +/, ""); print }' "$work/trace" | awk -F'[(<>,"]' -v folder="$work/run" -v data="$work/run/$data" \
    -v temp="$work/run/$temp" -v tempName="$temp" '
    $1 == "write" && $3 == folder "/ZEPHALON.JNL" { printf "j"; next }
    ($1 == "fsync" || $1 == "fdatasync") && $3 == folder "/ZEPHALON.JNL" { printf "J"; next }
    $1 == "unlink" && $3 == "ZEPHALON.JNL" && $0 ~ /= 0$/ { printf "u"; next }
    ($1 == "fsync" || $1 == "fdatasync") && $3 == folder { printf "f"; next }
    $1 == "write" && $3 == data { printf "w"; next }
    ($1 == "fsync" || $1 == "fdatasync") && $3 == data { printf "s"; next }
    $1 == "write" && $3 == temp { printf "t"; next }
    ($1 == "fsync" || $1 == "fdatasync") && $3 == temp { printf "T"; next }
    ($1 == "fbgsync" || $1 == "fdatabgsync") && $3 == temp { printf "b"; next }
    $1 == "rename" && $3 == tempName { printf "r"; next }
    $1 == "write" && $2 == "1" { printf "p" }' | tr -s p
}

# expect WHAT REGEX DATA TEMP ARGS...
expect() {
  local what=$1 pattern=$2
  shift 2
  local got
  got=$(letters "$@")
  checks=$((checks + 1))
  [[ $got =~ ^$pattern$ ]] || fail "$what: the calls went '$got', not /$pattern/"
}

printf '101/31/93\n7\n02/01/93\n-45\nE\n4' > "$work/keys"
expect "the dialogue's records" 'p(jJfwsup){2}' TICK.PRN -
: > "$work/keys"
expect "add" 'jJfwsu' TICK.PRN - add 02/01/93 5
expect "an import" 'jJfw+sup' TICK.PRN - import "$work/readings.csv"
# The series, with the report made beside it: never synced, renamed in
# OUTPUT's place once the series is synced, before its journal goes.
expect "an evaluation's series" 'jJf[tw]+sru' SPRDSHT.FIL OUTPUT.TMP evaluate
expect "the chart" 't[tb]*Trf' - CHART.TMP chart
expect "the export" 't[tb]*Trf' - TICKS.TMP export

[ "$(cat "$work/run/TICKS.CSV" | wc -l)" -eq 31 ] || fail "the export has $(wc -l < "$work/run/TICKS.CSV") rows"
# A merge: the log as it was put whole in ZEPHALON.BAK by a replace, and
# only then the new log in TICK.PRN's place by another, no journal written.
printf 'Date,Close\n1992-12-31,5\n1993-02-01,6\n' > "$work/earlier.csv"
expect "a merge's backup, then its log" 't[tb]*Trffp' - ZEPHALON.TMP import --merge "$work/earlier.csv"
expect "a merge's log, after its backup" 'ft[tb]*Trfp' - TICK.TMP import --merge "$work/earlier.csv"
echo "durability tests: $checks checks, $failures failures"
[ "$failures" -eq 0 ]
