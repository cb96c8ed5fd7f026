#!/usr/bin/env bash
# The order of the durable steps a power cut relies on, as the system calls
# show it (strace), for every way the program adds to a file or replaces
# one. An addition (a record of the dialogue, add, an import, a series):
# the journal written and synced, the folder synced, then the data, the
# data synced, then the journal removed. A replace (CHART.SVG, TICKS.CSV,
# and a merge's ZEPHALON.BAK, then its TICK.PRN): the new file synced,
# renamed over the old, the folder synced. The report
# (OUTPUT), which any evaluation makes again, is not synced: it is renamed
# once the series is synced, before the series' journal goes. A replace
# through a link syncs the folder of the rename; a rollback cuts and syncs
# its file before its journal goes, and syncs the folder after. And every
# change a command makes comes while it holds the folder's lock. No step
# runs beside the program: it starts no thread.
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
#   c    a thread started (clone): the program has none
#   p    a run of writes to standard output (prompts, the menu)
letters() {
  local data=$1 temp=$2
  shift 2
  rm -rf "$work/run" && mkdir "$work/run"
  cp "$work/log" "$work/run/TICK.PRN"
  printf '1.0000\r\n' > "$work/run/SPRDSHT.FIL"
  (cd "$work/run" && strace -f -y -o "$work/trace" -e trace=write,fsync,fdatasync,rename,unlink,clone,clone3 \
    ../zephalon "$@" < "$work/keys" > /dev/null 2>&1)
  awk '{ $1 = ""; sub(/^ +/, ""); print }' "$work/trace" | awk -F'[(<>,"]' -v folder="$work/run" -v data="$work/run/$data" \
    -v temp="$work/run/$temp" -v tempName="$temp" '
    $1 == "write" && $3 == folder "/ZEPHALON.JNL" { printf "j"; next }
    ($1 == "fsync" || $1 == "fdatasync") && $3 == folder "/ZEPHALON.JNL" { printf "J"; next }
    $1 == "unlink" && $3 == "ZEPHALON.JNL" && $0 ~ /= 0$/ { printf "u"; next }
    ($1 == "fsync" || $1 == "fdatasync") && $3 == folder { printf "f"; next }
    $1 == "write" && $3 == data { printf "w"; next }
    ($1 == "fsync" || $1 == "fdatasync") && $3 == data { printf "s"; next }
    $1 == "write" && $3 == temp { printf "t"; next }
    ($1 == "fsync" || $1 == "fdatasync") && $3 == temp { printf "T"; next }
    $1 == "clone" || $1 == "clone3" { printf "c"; next }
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
# An import of many writes: each later write's line in the journal, synced,
# before the write.
python3 -c '
import datetime
day = datetime.date(1994, 1, 1)
print("Date,Close")
for i in range(20000):
    print("%s,%d" % (day + datetime.timedelta(i), i % 500 + 1))' > "$work/long.csv"
expect "a long import" 'jJfw(jJw)+sup' TICK.PRN - import "$work/long.csv"
# The series, with the report made beside it: never synced, renamed in
# OUTPUT's place once the series is synced, before its journal goes. The
# series' journal is made at its first value, and each write of the series
# adds its line first.
expect "an evaluation's series" 'jJf[tw]*(jw[tw]*)+sru' SPRDSHT.FIL OUTPUT.TMP evaluate
expect "the chart" 't+Trf' - CHART.TMP chart
expect "the export" 't+Trf' - TICKS.TMP export

[ "$(cat "$work/run/TICKS.CSV" | wc -l)" -eq 31 ] || fail "the export has $(wc -l < "$work/run/TICKS.CSV") rows"

# A merge: the log as it was put whole in ZEPHALON.BAK by a replace, and
# only then the new log in TICK.PRN's place by another, no journal written.
printf 'Date,Close\n1992-12-31,5\n1993-02-01,6\n' > "$work/earlier.csv"
expect "a merge's backup, then its log" 't+Trffp' - ZEPHALON.TMP import --merge "$work/earlier.csv"
expect "a merge's log, after its backup" 'ft+Trfp' - TICK.TMP import --merge "$work/earlier.csv"

# A replace through the user's own link: the folder the rename was made in
# is the one synced.
rm -rf "$work/run" && mkdir -p "$work/run/kept"
cp "$work/log" "$work/run/TICK.PRN"
ln -s kept/TICKS.CSV "$work/run/TICKS.CSV"
(cd "$work/run" && strace -y -o "$work/trace" -e trace=fsync,rename ../zephalon export > /dev/null 2>&1)
synced=$(awk '/^rename\(/ { renamed = 1; next } renamed && /^fsync\(/ { print; exit }' "$work/trace")
checks=$((checks + 1))
[[ $synced == *"<$work/run/kept>"* ]] || fail "a replace through a link synced '$synced', not the folder kept"
[ -L "$work/run/TICKS.CSV" ] && [ -s "$work/run/kept/TICKS.CSV" ] || fail "the replace through a link did not keep the link"

# The rollback of a run cut off (SIGKILL after the record's write): its file
# truncated and synced, the journal removed, then the folder synced:
#   c s  a cut and a sync of TICK.PRN   u  the journal removed   f  the folder synced
for command in show evaluate; do
  rm -rf "$work/run" && mkdir "$work/run"
  cp "$work/log" "$work/run/TICK.PRN"
  { (cd "$work/run" && strace -o /dev/null -e trace=fsync -e inject=fsync:signal=KILL:when=3 ../zephalon add 02/01/93 5 \
    > /dev/null 2>&1); } 2> /dev/null
  checks=$((checks + 1))
  [ -e "$work/run/ZEPHALON.JNL" ] || { fail "no journal was left to roll back"; continue; }
  (cd "$work/run" && strace -y -o "$work/trace" -e trace=ftruncate,fsync,unlink ../zephalon $command > /dev/null 2>&1)
  got=$(awk -F'[(<>,"]' -v folder="$work/run" '
    $1 == "ftruncate" && $3 == folder "/TICK.PRN" { printf "c"; next }
    $1 == "fsync" && $3 == folder "/TICK.PRN" { printf "s"; next }
    $1 == "unlink" && $3 == "ZEPHALON.JNL" { printf "u"; next }
    $1 == "fsync" && $3 == folder { printf "f" }' "$work/trace")
  [[ $got =~ ^csuf ]] || fail "the rollback before $command went '$got', not 'csuf'"
  cmp -s "$work/run/TICK.PRN" "$work/log" || fail "the rollback before $command did not cut the record"
done

# A journal is removed before its writer closes it, which lets go of the
# lock that tells it lives: a copy that waits for that lock then finds the
# journal gone, never a finished addition's journal to roll back.
rm -rf "$work/run" && mkdir "$work/run"
cp "$work/log" "$work/run/TICK.PRN"
(cd "$work/run" && strace -y -o "$work/trace" -e trace=unlink,close ../zephalon add 02/01/93 5 > /dev/null 2>&1)
got=$(awk -F'[(<>,"]' -v journal="$work/run/ZEPHALON.JNL" '
  $1 == "unlink" && $3 == "ZEPHALON.JNL" { printf "u"; next }
  $1 == "close" && index($3, journal) == 1 { printf "x" }' "$work/trace")
checks=$((checks + 1))
[ "$got" = ux ] || fail "the journal's end went '$got', not 'ux' (removed, then closed)"

# No copy can take the folder's lock before a command's last change is
# made: every change of a file of the folder (a write, a sync, a cut, a
# rename, a removal) comes while the lock is held, for every command and
# every menu choice. (The printer stream and the journal's own lock are no
# changes of the lock.)
printf 'Date,Close\n1994-01-01,5\n' > "$work/one.csv"
lock_scope() {
  local what=$1 keys=$2
  shift 2
  rm -rf "$work/run" && mkdir "$work/run"
  cp "$work/log" "$work/run/TICK.PRN"
  printf '1.0000\r\n' > "$work/run/SPRDSHT.FIL"
  printf '   Date        Tick   Indicator\r\n' > "$work/run/OUTPUT"
  printf '%b' "$keys" > "$work/keys"
  # A reader's only change is a rollback: an addition cut off first.
  case $what in *"cut off"*)
    { (cd "$work/run" && strace -o /dev/null -e trace=fsync -e inject=fsync:signal=KILL:when=3 ../zephalon add 02/01/93 5 \
      > /dev/null 2>&1); } 2> /dev/null
    [ -e "$work/run/ZEPHALON.JNL" ] || fail "$what: no journal was left" ;;
  esac
  (cd "$work/run" && strace -f -y -o "$work/trace" -e trace=write,fsync,fdatasync,ftruncate,rename,unlink,fcntl \
    ../zephalon "$@" < "$work/keys" > /dev/null 2>&1)
  local outside
  outside=$(awk -v folder="$work/run" '
    { sub(/^[0-9]+ +/, "") }
    /^fcntl\(/ && index($0, folder "/ZEPHALON.LCK>") && /F_SETLKW?,/ {
      if ($0 ~ /F_UNLCK/) held = 0; else if ($0 ~ / = 0$/) held = 1; next }
    /^(write|fsync|fdatasync|ftruncate)\(/ && index($0, "<" folder "/") && !held { print; exit }
    /^fsync\(/ && index($0, "<" folder ">") && !held { print; exit }
    /^(rename|unlink)\(/ && $0 ~ / = 0$/ && !held { print; exit }' "$work/trace")
  checks=$((checks + 1))
  [ -z "$outside" ] || fail "$what changed a file without the lock: $outside"
}
lock_scope "add" "" add 02/01/93 5
lock_scope "evaluate" "" evaluate
lock_scope "print" "" print
lock_scope "undo" "y" undo
lock_scope "import" "" import "$work/one.csv"
lock_scope "import --merge" "" import --merge "$work/earlier.csv"
lock_scope "export" "" export
lock_scope "chart" "" chart
lock_scope "choice 1" "1101/31/93\n7\n02/01/93\n-45\nE\n4"
lock_scope "choice 2" "24"
lock_scope "choice 3" "34"
lock_scope "check, an addition cut off" "" check
lock_scope "show, an addition cut off" "" show
lock_scope "the menu's start, an addition cut off" "4"
echo "durability tests: $checks checks, $failures failures"
[ "$failures" -eq 0 ]
