#!/usr/bin/env bash
# A file another program holds open on Windows (a spreadsheet with TICK.PRN
# or TICKS.CSV open): the command says "Used by another program", as
# Windows users know it, with the status of the step that failed, and
# leaves nothing behind. Each command runs under file_holder.exe, which
# holds the file while it runs.
#
#   wine_sharing_test.sh WINE_RUN PROGRAM.exe FILE_HOLDER.exe
set -u
runner=$(realpath "$1")
program=$(realpath "$2")
holder=$(realpath "$3")
. "$(dirname "$0")/needs.sh"
needs wine
# The program's prefix, where wine-run.sh would make it for the program
# (not for the holder, which starts it).
export ZEPHALON_WINEPREFIX=${ZEPHALON_WINEPREFIX:-$(dirname "$program")/wineprefix}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
log=$'01/01/93   300\r\n01/02/93   -20\r\n'

# held SHARING NAME STATUS ERRORS COMMAND...: COMMAND in a fresh folder of
# the log alone, NAME held by another program that lets others do SHARING
# (none, read) meanwhile; its status and its standard error as given.
held() {
  local sharing=$1 name=$2 status=$3 errors=$4 got
  shift 4
  rm -rf "$work/folder"
  mkdir "$work/folder"
  printf '%s' "$log" > "$work/folder/TICK.PRN"
  got=0
  (cd "$work/folder" && "$runner" "$holder" "$sharing" "$name" "Z:${program//\//\\}" "$@" < /dev/null > out 2> err) ||
    got=$?
  [ "$got" == "$status" ] || fail "$* with $name held ($sharing): status $got, not $status: $(cat "$work/folder/err")"
  [ "$(tr -d '\r' < "$work/folder/err")" == "$errors" ] ||
    fail "$* with $name held ($sharing) said: $(cat "$work/folder/err")"
  cmp -s "$work/folder/TICK.PRN" <(printf '%s' "$log") || fail "$* with $name held ($sharing) changed TICK.PRN"
}

held none TICK.PRN 2 "zephalon: cannot open TICK.PRN: Used by another program" evaluate
held none TICK.PRN 2 "zephalon: cannot open TICK.PRN: Used by another program" add 01/03/93 5
# A holder that lets others read lets a reader read, and no writer write.
held read TICK.PRN 0 "" show
held read TICK.PRN 2 "zephalon: cannot open TICK.PRN: Used by another program" add 01/03/93 5
# A replaced file is renamed over the one another program holds: refused as
# access denied, told as what it is, and the temporary file goes.
held read TICKS.CSV 1 "zephalon: cannot write TICKS.CSV: Used by another program" export
[ ! -e "$work/folder/TICKS.TMP" ] || fail "export left TICKS.TMP behind"
# The lock file held: a writer is refused, a reader reads without it.
held none ZEPHALON.LCK 1 "zephalon: cannot lock ZEPHALON.LCK: Used by another program" evaluate
held none ZEPHALON.LCK 0 "zephalon: cannot lock ZEPHALON.LCK: Used by another program; reading without it" check

echo "sharing tests: $failures failed"
[ "$failures" -eq 0 ]
