#!/usr/bin/env bash
# The folder's guard where only the system can set the scene: a lock file
# that is immutable or may not be written, a log a merge may not write, a
# system with no locks left
# (ENOLCK, strace), a read-only folder (a read-only bind mount), and real
# journals left by SIGKILL (strace) in an import and in an evaluation, then
# an editor's fix of the file, or an end repair cut off. A
# writer that cannot take its lock changes nothing and says why (status 1);
# a reader reads without it and says so, and reads a log that a journal it
# cannot roll back names only as far as the journal keeps it; a journal is
# rolled back by whichever command finds it, before that command reads.
# The rows that need root (chattr, setpriv, mount) say so when skipped.
set -u
. "$(dirname "$0")/needs.sh"
needs strace python3
work=$(realpath "$(mktemp -d)")
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
# A copy of its own, which another user may run.
cp "$(realpath "$1")" "$work/zephalon"
program=$work/zephalon
failures=0
checks=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
skip() {
  echo "SKIPPED ROWS: $*"
  [ "${ZEPHALON_REQUIRE_TOOLS:-}" != 1 ] || fail "$* (ZEPHALON_REQUIRE_TOOLS=1: nothing may be skipped)"
}

for i in $(seq 1 30); do printf '01/%02d/93   %d\r\n' "$i" $((100 + i * 37 % 200)); done > "$work/log"
printf 'Date,Close\n' > "$work/more.csv"
for i in $(seq 1 400); do printf '1994-%02d-%02d,%d\n' $(((i - 1) / 28 + 1)) $(((i - 1) % 28 + 1)) $((i % 90 + 5)); done |
  head -n 300 >> "$work/more.csv"

run=$work/run
fresh() {
  rm -rf "$run" && mkdir "$run" && chmod 777 "$run"
  cp "$work/log" "$run/TICK.PRN"
  printf '1.0000\r\n' > "$run/SPRDSHT.FIL"
  chmod 666 "$run/TICK.PRN" "$run/SPRDSHT.FIL"
}
snapshot() { (cd "$run" && for f in TICK.PRN OUTPUT SPRDSHT.FIL CHART.SVG TICKS.CSV PRN ZEPHALON.JNL; do
  [ -e "$f" ] && md5sum "$f"; done); }

# `as` runs the program as $as_user (empty: as this user).
as_user=
zephalon() {
  if [ -n "$as_user" ]; then
    (cd "$run" && setpriv --reuid="$as_user" --regid="$as_user" --clear-groups "$program" "$@")
  else
    (cd "$run" && "$program" "$@")
  fi
}

# The writers refuse with `reason`, changing nothing; check reads without
# the lock, saying so (`note`, empty: it takes its shared lock and says
# nothing).
refused_and_read() {
  local what=$1 reason=$2 note=$3 command before
  for command in "evaluate" "add 02/01/94 5" "print" "export" "chart" "import $work/more.csv"; do
    before=$(snapshot)
    # shellcheck disable=SC2086
    err=$(zephalon $command 2>&1 > /dev/null < /dev/null)
    status=$?
    checks=$((checks + 1))
    [ "$status" -eq 1 ] || fail "$what, $command: status $status"
    [ "$err" == "zephalon: cannot lock ZEPHALON.LCK: $reason" ] || fail "$what, $command: said '$err'"
    [ "$(snapshot)" == "$before" ] || fail "$what, $command: a file changed"
  done
  err=$(zephalon check 2>&1 > "$work/out")
  status=$?
  checks=$((checks + 1))
  [ "$status" -eq 0 ] || fail "$what, check: status $status: $err"
  [ "$err" == "$note" ] || fail "$what, check: said '$err', not '$note'"
  [ "$(cat "$work/out")" == "30 records, 0 lines to look at" ] || fail "$what, check wrote $(cat "$work/out")"
}

if [ "$(id -u)" -eq 0 ]; then
  # An immutable lock file: no writer can take it; a reader takes its
  # shared lock on it, opened for reading.
  fresh
  touch "$run/ZEPHALON.LCK"
  if chattr +i "$run/ZEPHALON.LCK" 2> /dev/null; then
    refused_and_read "an immutable lock file" "Operation not permitted" ""
    chattr -i "$run/ZEPHALON.LCK"
  else
    skip "an immutable lock file: chattr +i does not work here"
  fi
  # A lock file another user made, which this one may not write.
  fresh
  touch "$run/ZEPHALON.LCK" && chmod 444 "$run/ZEPHALON.LCK"
  as_user=65534
  refused_and_read "a lock file that may not be written" "Permission denied" ""
  as_user=
  # A log another user may not write, in a folder this one may: a merge,
  # which replaces the log, changes nothing, as an addition to it would not.
  fresh
  chmod 644 "$run/TICK.PRN"
  printf 'Date,Close\n1992-12-31,5\n' > "$work/earlier.csv"
  before=$(snapshot)
  as_user=65534
  err=$(zephalon import --merge "$work/earlier.csv" 2>&1 > /dev/null)
  status=$?
  as_user=
  checks=$((checks + 1))
  [ "$status" -eq 2 ] && [ "$err" == "zephalon: cannot open TICK.PRN: Permission denied" ] ||
    fail "a merge into a log it may not write: status $status, '$err'"
  [ "$(snapshot)" == "$before" ] && [ ! -e "$run/ZEPHALON.BAK" ] || fail "a merge into a log it may not write changed a file"
else
  skip "an immutable lock file and one that may not be written: they need root"
fi

# No locks left (ENOLCK, from the fcntl that takes the lock).
fresh
lock_call() {
  (cd "$run" && strace -o "$work/trace" -e trace=fcntl "$program" "$@" > /dev/null 2>&1 < /dev/null)
  grep -n 'F_SETLK' "$work/trace" | head -1 | cut -d: -f1
}
for command in evaluate check; do
  fresh
  n=$(lock_call $command)
  fresh
  err=$( (cd "$run" && strace -o /dev/null -e trace=fcntl -e inject=fcntl:error=ENOLCK:when="$n" \
    "$program" $command 2>&1 > /dev/null))
  status=$?
  checks=$((checks + 1))
  case $command in
    evaluate)
      [ "$status" -eq 1 ] && [ "$err" == "zephalon: cannot lock ZEPHALON.LCK: No locks available" ] ||
        fail "evaluate with no locks left: status $status, '$err'"
      [ -e "$run/OUTPUT" ] && fail "evaluate with no locks left wrote OUTPUT" ;;
    check)
      [ "$status" -eq 0 ] && [ "$err" == "zephalon: cannot lock ZEPHALON.LCK: No locks available; reading without it" ] ||
        fail "check with no locks left: status $status, '$err'" ;;
  esac
done

# Real journals: an import killed while it adds to TICK.PRN and an
# evaluation killed while it adds to SPRDSHT.FIL, each at a sync after its
# journal was made. Whichever command comes next rolls the journal back
# before it reads.
# The scene is kept as bytes and put back in place: a journal is bound to
# the very file it was written for, which a copy is not.
keep_scene() { for f in TICK.PRN SPRDSHT.FIL ZEPHALON.JNL; do cp "$run/$f" "$work/scene.$f"; done; }
put_back_scene() {
  (cd "$run" && rm -f OUTPUT CHART.SVG TICKS.CSV PRN ZEPHALON.LCK)
  for f in TICK.PRN SPRDSHT.FIL ZEPHALON.JNL; do cat "$work/scene.$f" > "$run/$f"; done
}
cut_off() {
  local n file=$1
  shift
  for n in $(seq 1 12); do
    fresh
    { (cd "$run" && strace -o /dev/null -e trace=fsync,fdatasync -e inject=fsync:signal=KILL:when="$n" \
      -e inject=fdatasync:signal=KILL:when="$n" "$program" "$@" > /dev/null 2>&1 < /dev/null); } 2> /dev/null
    if [ -e "$run/ZEPHALON.JNL" ] && [ "$(stat -c %s "$run/$file")" -gt "$(stat -c %s "$work/kept")" ]; then
      keep_scene
      return 0
    fi
  done
  return 1
}
rolled_back_by_each() {
  local file=$1 command expected
  for command in check export chart undo evaluate print "add 02/01/94 5" menu; do
    put_back_scene
    printf '   Date        Tick   Indicator\r\n' > "$run/OUTPUT"
    case $command in
      undo) zephalon undo <<< n > "$work/out" 2>&1 ;;
      menu) zephalon <<< 4 > "$work/out" 2>&1 ;;
      *) zephalon $command > "$work/out" 2>&1 < /dev/null ;;
    esac
    checks=$((checks + 1))
    [ -e "$run/ZEPHALON.JNL" ] && fail "$file cut off, then $command: the journal is still there"
    cmp -s <(head -c "$(stat -c %s "$work/kept")" "$run/$file") "$work/kept" || fail "$file cut off, then $command: its bytes before the addition changed"
    case $command in
      check) [ "$(cat "$work/out")" == "30 records, 0 lines to look at" ] || fail "$file cut off, then check: $(cat "$work/out")" ;;
      export) [ "$(wc -l < "$run/TICKS.CSV")" -eq 31 ] || fail "$file cut off, then export: $(wc -l < "$run/TICKS.CSV") rows" ;;
      chart) grep -q '30 records' "$run/CHART.SVG" || fail "$file cut off, then chart: not 30 records" ;;
    esac
    case $command in evaluate | "add 02/01/94 5") ;; *)
      cmp -s "$run/$file" "$work/kept" || fail "$file cut off, then $command: not rolled back" ;;
    esac
  done
}
cp "$work/log" "$work/kept"
if cut_off TICK.PRN import "$work/more.csv"; then
  rolled_back_by_each TICK.PRN
else
  fail "no kill of the import left a journal"
fi
printf '1.0000\r\n' > "$work/kept"
if cut_off SPRDSHT.FIL evaluate; then
  rolled_back_by_each SPRDSHT.FIL
else
  fail "no kill of the evaluation left a journal"
fi

# An addition cut off after its write, then the user's own fix of the file
# in an editor that saves in place (ed; a rewrite of the file opened r+):
# the next command cuts nothing of the fix, and says so. For the series:
# a line appended after an evaluation cut off at its sync stays.
editor_fix() {
  local file=$1 edit=$2 command=$3 expected
  shift 3
  fresh
  { (cd "$run" && strace -o /dev/null -e trace=fsync -e inject=fsync:signal=KILL:when=3 "$program" "$@" \
    > /dev/null 2>&1 < /dev/null); } 2> /dev/null
  checks=$((checks + 1))
  if [ ! -e "$run/ZEPHALON.JNL" ]; then
    fail "$file, $edit: no journal was left"
    return
  fi
  case $edit in
    ed) printf '$s/   7/   8/\nw\nq\n' | ed -s "$run/$file" ;;
    r+) python3 -c 'import sys; f = open(sys.argv[1], "r+b"); b = f.read().replace(b" 7\r\n", b" 8\r\n"); f.seek(0); f.write(b); f.truncate()' "$run/$file" ;;
    append) printf '1.2345\r\n' >> "$run/$file" ;;
  esac
  cp "$run/$file" "$work/fixed"
  err=$(zephalon $command 2>&1 > /dev/null < /dev/null)
  cmp -s "$run/$file" "$work/fixed" || fail "$file fixed by $edit after a cut-off, then $command: the fix was cut"
  [ "$err" == "zephalon: ZEPHALON.JNL is for a $file that has changed since: removed, nothing cut" ] ||
    fail "$file fixed by $edit, then $command: said '$err'"
  [ ! -e "$run/ZEPHALON.JNL" ] || fail "$file fixed by $edit, then $command: the journal stays"
}
if command -v ed > /dev/null; then
  editor_fix TICK.PRN ed show add 02/01/94 7
else
  skip "the editor after a cut-off: ed is not installed"
fi
editor_fix TICK.PRN r+ check add 02/01/94 7
editor_fix SPRDSHT.FIL append show evaluate

# The end repair is part of the addition: a log ending in end-of-file marks and a
# line end (1A 1A CR LF) and an addition cut off (SIGKILL) at each of its
# writes, cuts and syncs leave, after the next start, the log as it was,
# byte for byte, or repaired and added to.
printf '\x1a\x1a\r\n' >> "$work/log"
for call in write ftruncate fsync; do
  for n in 1 2 3 4; do
    fresh
    { (cd "$run" && strace -o /dev/null -e trace=$call -e inject=$call:signal=KILL:when=$n "$program" add 02/01/94 7 \
      > /dev/null 2>&1 < /dev/null); } 2> /dev/null
    zephalon check > /dev/null 2>&1
    checks=$((checks + 1))
    head -c -4 "$work/log" > "$work/repaired"
    printf '02/01/94   7\r\n' >> "$work/repaired"
    cmp -s "$run/TICK.PRN" "$work/log" || cmp -s "$run/TICK.PRN" "$work/repaired" ||
      fail "kill at $call $n of an add to a log with end-of-file marks: it ends $(tail -c 20 "$run/TICK.PRN" | od -An -c | tr -s ' ')"
  done
done
head -c -4 "$work/log" > "$work/repaired" && mv "$work/repaired" "$work/log"

# A reader after a cut-off, facing a journal for a TICK.PRN it may not
# write (an immutable one, which not even root may write): it reads the log
# as the rollback would leave it, and says so; a writer fails.
if [ "$(id -u)" -eq 0 ]; then
  fresh
  { (cd "$run" && strace -o /dev/null -e trace=fsync -e inject=fsync:signal=KILL:when=3 "$program" add 02/01/94 7 \
    > /dev/null 2>&1 < /dev/null); } 2> /dev/null
  if [ -e "$run/ZEPHALON.JNL" ] && chattr +i "$run/TICK.PRN" 2> /dev/null; then
    for command in check show; do
      err=$(zephalon $command 2>&1 > "$work/out")
      status=$?
      checks=$((checks + 1))
      [ "$status" -eq 0 ] || fail "a reader facing a journal for an immutable log: $command's status $status: $err"
      [ "$err" == "zephalon: cannot write TICK.PRN: Operation not permitted; reading it only as far as ZEPHALON.JNL keeps it" ] ||
        fail "a reader facing a journal for an immutable log: $command said '$err'"
      [ $command != check ] || [ "$(cat "$work/out")" == "30 records, 0 lines to look at" ] ||
        fail "a reader facing a journal for an immutable log read past it: $(cat "$work/out")"
    done
    # A writer cannot make the rollback: it fails, naming the log, and the
    # journal stays for a rollback that can.
    err=$(zephalon add 02/02/94 8 2>&1 > /dev/null)
    status=$?
    checks=$((checks + 1))
    [ "$status" -eq 1 ] && [ "$err" == "zephalon: cannot write TICK.PRN: Operation not permitted" ] ||
      fail "a writer facing a journal for an immutable log: status $status: $err"
    [ -e "$run/ZEPHALON.JNL" ] || fail "a writer facing a journal for an immutable log removed the journal"
    chattr -i "$run/TICK.PRN"
  else
    skip "a reader facing a journal for an immutable log: no journal, or chattr +i does not work here"
  fi
else
  skip "a reader facing a journal for an immutable log: it needs root"
fi

# A read-only folder: the lock file cannot be made. With the journal of an
# import cut off there, the reader reads the log as the rollback would
# leave it.
if [ "$(id -u)" -eq 0 ] && unshare -m true 2> /dev/null; then
  cp "$work/log" "$work/kept"
  cut_off TICK.PRN import "$work/more.csv" || fail "no kill of the import left a journal"
  # With a lock file there, check takes its shared lock on it, opened for
  # reading; without one, it reads without the lock.
  for lock in there none; do
    [ $lock == none ] && rm -f "$run/ZEPHALON.LCK"
    before=$(snapshot)
    unshare -m --propagation private bash -c '
      mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" || exit 9
      cd "$1"
      "$2" check > "$3/check.out" 2> "$3/check.err"; echo $? > "$3/check.status"
      "$2" evaluate > /dev/null 2> "$3/evaluate.err"; echo $? > "$3/evaluate.status"
      ' _ "$run" "$program" "$work"
    what="a read-only folder, its lock file $lock"
    said="zephalon: cannot lock ZEPHALON.LCK: Read-only file system; reading TICK.PRN only as far as ZEPHALON.JNL keeps it"
    [ $lock == none ] && said="zephalon: cannot lock ZEPHALON.LCK: Read-only file system; reading without it, TICK.PRN only as far as ZEPHALON.JNL keeps it"
    checks=$((checks + 1))
    [ "$(cat "$work/check.status")" == 0 ] || fail "$what: check's status $(cat "$work/check.status")"
    [ "$(cat "$work/check.out")" == "30 records, 0 lines to look at" ] ||
      fail "$what: check read past the journal: $(cat "$work/check.out")"
    [ "$(cat "$work/check.err")" == "$said" ] || fail "$what: check said '$(cat "$work/check.err")'"
    checks=$((checks + 1))
    [ "$(cat "$work/evaluate.status")" == 1 ] &&
      [ "$(cat "$work/evaluate.err")" == "zephalon: cannot lock ZEPHALON.LCK: Read-only file system" ] ||
      fail "$what: evaluate's status $(cat "$work/evaluate.status"), '$(cat "$work/evaluate.err")'"
    [ "$(snapshot)" == "$before" ] || fail "$what: a file changed"
  done
else
  skip "a read-only folder: it needs root and a mount namespace"
fi

echo "folder guard tests: $checks checks, $failures failures"
[ "$failures" -eq 0 ]
