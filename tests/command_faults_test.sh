#!/usr/bin/env bash
# The commands that stand for the menu's choices (add, evaluate, print) and
# undo, with a fault at each of their system calls in turn: ENOSPC or EIO at
# write N, EIO at fsync N and at ftruncate N. After each, TICK.PRN holds the
# old log, or the old log with exactly the change the command makes (one
# record more for add, its last line less for undo); SPRDSHT.FIL its old
# bytes or those and one whole series; no journal is left; a failure is
# status 1 and names its file (status 2 for one that cannot be opened or
# read), TICK.PRN as it was. Then undo's cut with a fault at each of its
# steps, and undo with a log changed by another program while it asks.
set -u
. "$(dirname "$0")/needs.sh"
needs strace prlimit
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$(realpath "$1")" "$work/zephalon"
program=$work/zephalon
failures=0
checks=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for day in $(seq -w 1 24); do printf '01/%s/93   %d\r\n' "$day" $((10#$day * 37 % 600 - 300)); done > "$work/old"
{ cat "$work/old"; printf '01/25/93   5\r\n'; } > "$work/added"
head -n 23 "$work/old" > "$work/undone"
printf '1.0000\r\n' > "$work/old.sheet"
(mkdir "$work/first" && cd "$work/first" && cp "$work/old" TICK.PRN && "$program" evaluate) || fail "a first evaluation"
{ cat "$work/old.sheet"; cat "$work/first/SPRDSHT.FIL"; } > "$work/evaluated.sheet"

run_dir=$work/run
# Runs `zephalon ARGS...` in a fresh folder under strace with the injection
# $1 (CALL:error=E:when=N), the key y on its input.
faulted() {
  local injection=$1
  shift
  rm -rf "$run_dir" && mkdir "$run_dir"
  cp "$work/old" "$run_dir/TICK.PRN"
  cp "$work/old.sheet" "$run_dir/SPRDSHT.FIL"
  printf '   Date        Tick   Indicator\r\n' > "$run_dir/OUTPUT"
  { (cd "$run_dir" && printf y | strace -o /dev/null -e trace="${injection%%:*}" -e inject="$injection" \
    "$program" "$@" > out 2> err); } 2> /dev/null
  status=$?
}

same() { cmp -s "$1" "$2"; }

for command in add evaluate print undo; do
  case $command in
    add) args=(add 01/25/93 5) changed=$work/added file=TICK.PRN ;;
    undo) args=(undo) changed=$work/undone file=TICK.PRN ;;
    evaluate) args=(evaluate) changed=$work/old file=OUTPUT ;;
    print) args=(print) changed=$work/old file=PRN ;;
  esac
  for fault in write:error=ENOSPC write:error=EIO fsync:error=EIO ftruncate:error=EIO; do
    for n in 1 2 3 4 5 6; do
      faulted "$fault:when=$n" "${args[@]}"
      what="$command, $fault at call $n"
      checks=$((checks + 1))
      same "$run_dir/TICK.PRN" "$work/old" || same "$run_dir/TICK.PRN" "$changed" || fail "$what: TICK.PRN spoilt"
      same "$run_dir/SPRDSHT.FIL" "$work/old.sheet" || same "$run_dir/SPRDSHT.FIL" "$work/evaluated.sheet" ||
        fail "$what: SPRDSHT.FIL spoilt"
      [ -e "$run_dir/ZEPHALON.JNL" ] && fail "$what: a journal left"
      case $status in
        0)
          # Done: the change is whole (a fault beside it, at the console, say).
          if [ "$command" == add ] || [ "$command" == undo ]; then
            grep -q "Nothing removed" "$run_dir/out" || same "$run_dir/TICK.PRN" "$changed" ||
              fail "$what: status 0 without the change"
          fi
          [ "$command" == evaluate ] && ! same "$run_dir/SPRDSHT.FIL" "$work/evaluated.sheet" &&
            fail "$what: status 0 without the series"
          ;;
        1)
          # A failed write of the file is named; a failed message may be lost with it.
          [ -s "$run_dir/err" ] && ! grep -q "^zephalon: cannot write \(TICK.PRN\|OUTPUT\|SPRDSHT.FIL\|PRN\|ZEPHALON.JNL\|standard output\): " \
            "$run_dir/err" && fail "$what: status 1 with '$(cat "$run_dir/err")'"
          [ "$command" == undo ] && grep -q "^Removed" "$run_dir/out" && fail "$what: Removed said of a failed cut"
          # A failure reported means nothing changed.
          same "$run_dir/TICK.PRN" "$work/old" || fail "$what: status 1, TICK.PRN changed"
          ;;
        2)
          # A file that could not be opened or read, as a subcommand does.
          grep -q "^zephalon: cannot \(open\|read\) " "$run_dir/err" || fail "$what: status 2 with '$(cat "$run_dir/err")'"
          same "$run_dir/TICK.PRN" "$work/old" || fail "$what: status 2, TICK.PRN changed"
          ;;
        *) fail "$what: status $status ($(cat "$run_dir/err"))" ;;
      esac
    done
  done
done

# Undo's cut, and each step after it: a failure reported means nothing
# changed. A cut that fails, or whose sync or close fails, leaves the log
# whole (the bytes cut put back), status 1, TICK.PRN named; where the bytes
# cannot be put back either, the record is gone and undo says it removed
# it, status 0 (a part of them put back, at a file-size limit, is cut
# again). Each row: what fails (the calls traced, strace's injections, a
# file-size limit or -), the status, the log left.
(cd "$work" && mkdir traced && cp old traced/TICK.PRN && cd traced &&
  printf y | strace -y -o "$work/trace" -e trace=close,ftruncate,write,fsync "$program" undo > /dev/null)
# The close of the log just cut, and the write that puts its bytes back.
cut_close=$(awk '/^ftruncate\(/ { cut = 1 } /^close\(/ { n++; if (cut) { print n; exit } }' "$work/trace")
back_write=$(awk '/^ftruncate\(/ { print n + 1; exit } /^write\(/ { n++ }' "$work/trace")
rm -rf "$work/traced"
torn=$(($(wc -c < "$work/undone") + 5))  # a limit inside the bytes put back
while read -r what calls injections limit status left; do
  rm -rf "$run_dir" && mkdir "$run_dir"
  cp "$work/old" "$run_dir/TICK.PRN"
  injected=()
  for injection in ${injections//,/ }; do injected+=(-e "inject=$injection"); done
  limited=()
  [ "$limit" == - ] || limited=(prlimit --fsize="$limit")
  { (cd "$run_dir" && printf y | "${limited[@]}" strace -o /dev/null -e trace="$calls" "${injected[@]}" "$program" undo \
    > out 2> err); } 2> /dev/null
  got=$?
  checks=$((checks + 1))
  what="undo, ${what//_/ }"
  [ $got -eq "$status" ] || fail "$what: status $got, '$(cat "$run_dir/err")'"
  same "$run_dir/TICK.PRN" "$work/$left" || fail "$what: TICK.PRN is not the $left log"
  if [ "$status" -eq 1 ]; then
    grep -qx "zephalon: cannot write TICK.PRN: Input/output error" "$run_dir/err" || fail "$what: '$(cat "$run_dir/err")'"
    grep -q "^Removed" "$run_dir/out" && fail "$what: Removed said"
  else
    grep -q "^Removed: " "$run_dir/out" || fail "$what: Removed not said"
  fi
done <<ROWS
its_cut ftruncate ftruncate:error=EIO:when=1+ - 1 old
its_sync fsync fsync:error=EIO:when=1 - 1 old
every_sync fsync fsync:error=EIO:when=1+ - 1 old
its_close close close:error=EIO:when=$cut_close - 1 old
its_sync_and_the_write_back fsync,write fsync:error=EIO:when=1,write:error=EIO:when=$back_write - 0 undone
its_sync_and_the_write_back_in_part fsync fsync:error=EIO:when=1 $torn 0 undone
ROWS

# A log that another program (an editor, no zephalon) changed while undo
# asked is left as that program left it.
rm -rf "$run_dir" && mkdir "$run_dir" && cp "$work/old" "$run_dir/TICK.PRN"
(cd "$run_dir" && { sleep 1; printf '01/25/93   5\r\n' >> TICK.PRN; printf y; } | "$program" undo > out 2> err)
status=$?
checks=$((checks + 1))
[ $status -eq 1 ] || fail "a log changed meanwhile: status $status"
grep -qx "TICK.PRN changed while undo asked: nothing removed." "$run_dir/err" || fail "a log changed meanwhile: '$(cat "$run_dir/err")'"
same "$run_dir/TICK.PRN" "$work/added" || fail "a log changed meanwhile: TICK.PRN not as the other program left it"

# An evaluation with a fault at every open, write, sync, rename, close and
# removal it makes: whenever its status says it failed, OUTPUT and
# SPRDSHT.FIL are exactly as they were, and neither OUTPUT.TMP nor a
# journal is left (a report made whole before a failure stays unseen).
printf 'earlier report' > "$work/old.report"
for call in openat write fsync rename close unlink; do
  rm -rf "$run_dir" && mkdir "$run_dir" && cp "$work/old" "$run_dir/TICK.PRN"
  (cd "$run_dir" && strace -o "$work/trace" -e trace=$call "$program" evaluate > /dev/null 2>&1)
  total=$(grep -c "^$call(" "$work/trace")
  # The journal's removal comes after the report is in its place: its
  # failure is named, the series taken off, and what it may leave of the
  # journal goes at the next start.
  after=0
  [ $call == unlink ] && after=$(grep -n '^unlink("ZEPHALON.JNL")' "$work/trace" | tail -1 | cut -d: -f1)
  for ((n = 1; n <= total; n++)); do
    rm -rf "$run_dir" && mkdir "$run_dir"
    cp "$work/old" "$run_dir/TICK.PRN"
    cp "$work/old.sheet" "$run_dir/SPRDSHT.FIL"
    cp "$work/old.report" "$run_dir/OUTPUT"
    { (cd "$run_dir" && strace -o /dev/null -e trace=$call -e inject=$call:error=EIO:when=$n \
      "$program" evaluate > out 2> err); } 2> /dev/null
    status=$?
    checks=$((checks + 1))
    what="evaluate, EIO at $call $n of $total"
    [ -e "$run_dir/OUTPUT.TMP" ] && fail "$what: OUTPUT.TMP left"
    if [ "$n" == "$after" ]; then
      [ $status -eq 1 ] && grep -qx "zephalon: cannot write SPRDSHT.FIL: Input/output error" "$run_dir/err" ||
        fail "$what (the journal's removal): status $status, '$(cat "$run_dir/err")'"
      (cd "$run_dir" && printf 4 | "$program" > /dev/null)
      same "$run_dir/SPRDSHT.FIL" "$work/old.sheet" || fail "$what (the journal's removal): the series stayed"
      [ -e "$run_dir/ZEPHALON.JNL" ] && fail "$what: the journal outlived the next start"
      continue
    fi
    [ -e "$run_dir/ZEPHALON.JNL" ] && fail "$what: a journal left"
    if [ $status -ne 0 ]; then
      same "$run_dir/OUTPUT" "$work/old.report" || fail "$what: status $status, OUTPUT changed"
      same "$run_dir/SPRDSHT.FIL" "$work/old.sheet" || fail "$what: status $status, SPRDSHT.FIL changed"
      [ -s "$run_dir/err" ] || fail "$what: status $status, nothing said"
    else
      same "$run_dir/SPRDSHT.FIL" "$work/evaluated.sheet" || fail "$what: status 0 without the series"
    fi
  done
done

# The same in a folder without SPRDSHT.FIL: an evaluation that fails leaves
# none behind (the file it made goes again).
for call in write fsync rename close; do
  rm -rf "$run_dir" && mkdir "$run_dir" && cp "$work/old" "$run_dir/TICK.PRN"
  (cd "$run_dir" && strace -o "$work/trace" -e trace=$call "$program" evaluate > /dev/null 2>&1)
  total=$(grep -c "^$call(" "$work/trace")
  for ((n = 1; n <= total; n++)); do
    rm -rf "$run_dir" && mkdir "$run_dir" && cp "$work/old" "$run_dir/TICK.PRN"
    { (cd "$run_dir" && strace -o /dev/null -e trace=$call -e inject=$call:error=ENOSPC:when=$n \
      "$program" evaluate > out 2> err); } 2> /dev/null
    status=$?
    checks=$((checks + 1))
    [ $status -ne 0 ] && [ -e "$run_dir/SPRDSHT.FIL" ] && fail "evaluate, ENOSPC at $call $n of $total: a new SPRDSHT.FIL left"
  done
done

# A journal that cannot be written is named, and nothing is added.
for command in "add 01/25/93 5" evaluate; do
  rm -rf "$run_dir" && mkdir "$run_dir" && cp "$work/old" "$run_dir/TICK.PRN"
  cp "$work/old.sheet" "$run_dir/SPRDSHT.FIL"
  # shellcheck disable=SC2086
  { (cd "$run_dir" && strace -o /dev/null -P "$run_dir/ZEPHALON.JNL" -e trace=write -e inject=write:error=ENOSPC \
    "$program" $command > out 2> err); } 2> /dev/null
  status=$?
  checks=$((checks + 1))
  [ $status -eq 1 ] && grep -qx "zephalon: cannot write ZEPHALON.JNL: No space left on device" "$run_dir/err" ||
    fail "$command, a journal that cannot be written: status $status, '$(cat "$run_dir/err")'"
  same "$run_dir/TICK.PRN" "$work/old" && same "$run_dir/SPRDSHT.FIL" "$work/old.sheet" ||
    fail "$command, a journal that cannot be written: a file changed"
done

# An error that the look at a file's flags meets (fcntl's F_GETFL, after
# each open) is said as itself, for every file an evaluation opens: never
# the "Invalid argument" of the -1 handed on; status 1 for the files it
# writes, 2 for those it reads; the files as they were.
rm -rf "$run_dir" && mkdir "$run_dir" && cp "$work/old" "$run_dir/TICK.PRN"
(cd "$run_dir" && strace -y -o "$work/trace" -e trace=fcntl "$program" evaluate > /dev/null 2>&1)
mapfile -t looks < <(grep -n '^fcntl(.*, F_GETFL)' "$work/trace" | sed 's/^\([0-9]*\):fcntl([0-9]*<[^>]*\/\([^/>]*\)>.*/\1 \2/')
[ "${#looks[@]}" -ge 4 ] || fail "an evaluation's looks at its files' flags: only ${#looks[@]} seen"
for look in "${looks[@]}"; do
  n=${look%% *} name=${look#* }
  rm -rf "$run_dir" && mkdir "$run_dir"
  cp "$work/old" "$run_dir/TICK.PRN"
  cp "$work/old.sheet" "$run_dir/SPRDSHT.FIL"
  { (cd "$run_dir" && strace -o /dev/null -e trace=fcntl -e inject=fcntl:error=EIO:when=$n "$program" evaluate \
    > out 2> err); } 2> /dev/null
  status=$?
  checks=$((checks + 1))
  what="evaluate, EIO at the look at $name's flags"
  case $name in
    ZEPHALON.LCK) said="cannot lock ZEPHALON.LCK" want=1 ;;
    TICK.PRN) said="cannot open TICK.PRN" want=2 ;;
    *) said="cannot write $name" want=1 ;;
  esac
  [ $status -eq $want ] && grep -qx "zephalon: $said: Input/output error" "$run_dir/err" ||
    fail "$what: status $status, '$(cat "$run_dir/err")'"
  same "$run_dir/SPRDSHT.FIL" "$work/old.sheet" || fail "$what: SPRDSHT.FIL changed"
  [ -e "$run_dir/OUTPUT" ] && fail "$what: OUTPUT made"
done

# A failed close of the log after add's record was written and synced:
# what is reported is what is stored, so the record is taken off again and
# a retry cannot store it twice.
rm -rf "$run_dir" && mkdir "$run_dir" && cp "$work/old" "$run_dir/TICK.PRN"
(cd "$run_dir" && strace -y -o "$work/trace" -e trace=close "$program" add 01/25/93 5 > /dev/null 2>&1)
n=$(grep -n '^close([0-9]*<[^>]*/TICK.PRN>)' "$work/trace" | tail -1 | cut -d: -f1)
faulted "close:error=EIO:when=$n" add 01/25/93 5
checks=$((checks + 1))
[ $status -eq 1 ] && grep -qx "zephalon: cannot write TICK.PRN: Input/output error" "$run_dir/err" ||
  fail "add, a failed close of the log: status $status, '$(cat "$run_dir/err")'"
same "$run_dir/TICK.PRN" "$work/old" || fail "add, a failed close of the log: the record stayed"

# A temporary file (CHART.TMP, TICKS.TMP, OUTPUT.TMP, the journal) whose
# making succeeded but whose next look at it (fstat) failed is removed.
for command in chart export evaluate "add 01/25/93 5"; do
  rm -rf "$run_dir" && mkdir "$run_dir" && cp "$work/old" "$run_dir/TICK.PRN"
  (cd "$run_dir" && strace -o "$work/trace" -e trace=newfstatat,fstat "$program" $command > /dev/null 2>&1)
  total=$(grep -c "^\(newfstatat\|fstat\)(" "$work/trace")
  for ((n = 1; n <= total; n++)); do
    rm -rf "$run_dir" && mkdir "$run_dir" && cp "$work/old" "$run_dir/TICK.PRN"
    { (cd "$run_dir" && strace -o /dev/null -e trace=newfstatat,fstat -e inject=newfstatat,fstat:error=EIO:when=$n \
      "$program" $command > /dev/null 2>&1); } 2> /dev/null
    checks=$((checks + 1))
    for temporary in CHART.TMP TICKS.TMP OUTPUT.TMP ZEPHALON.JNL; do
      [ -e "$run_dir/$temporary" ] && fail "$command, EIO at fstat $n of $total: $temporary left"
    done
  done
done

echo "$checks checks, $failures failures"
[ $failures -eq 0 ]
