#!/usr/bin/env bash
# One session (three records added, an evaluation, a print) with a fault at
# each of its system calls in turn: SIGKILL, ENOSPC, EIO, EINTR and every
# signal that would end the program at write N; EIO at read N, at close N
# and at fsync N, and at the removal of the journal; real short writes at a
# range of file-size limits. After each, TICK.PRN must hold the old bytes
# plus whole accepted records, SPRDSHT.FIL its old bytes or those plus the
# evaluation's whole series (after a SIGKILL, once the next start has
# repaired it), no journal may be left, a failure must be reported with
# status 1 and the name of its file (the console's own failure with status 1
# alone), EINTR must change nothing, and the log must still evaluate. Then
# the subcommands: chart and check with a fault at each of
# their calls, --help into a full disk, check into a closed pipe.
set -u
. "$(dirname "$0")/needs.sh"
needs strace prlimit
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A copy of its own: the program's processes here are no other test's.
cp "$(realpath "$1")" "$work/zephalon"
program=$work/zephalon
failures=0
checks=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Whether the session's standard output ends with exactly the message and a
# line end.
said() {
  [ "$(tail -c $((${#1} + 1)) "$run_dir/out")" == "$1" ] && [ "$(tail -c 1 "$run_dir/out" | od -An -c | tr -d ' ')" == '\n' ]
}

# The old log: 24 records, so the evaluation writes values.
for day in $(seq -w 1 24); do printf '01/%s/93   %d\r\n' "$day" $((10#$day * 37 % 600 - 300)); done > "$work/old"
records=('01/25/93   5\r\n' '01/26/93   -7\r\n' '01/27/93   300\r\n')
printf '101/25/93\n5\n01/26/93\n-7\n01/27/93\n300\nE\n234' > "$work/keys"
# The logs a fault may leave: the old one plus 0 to 3 whole records.
cp "$work/old" "$work/whole.0"
for k in 1 2 3; do { cat "$work/whole.$((k - 1))"; printf "${records[k - 1]}"; } > "$work/whole.$k"; done

printf '1.0000\r\n' > "$work/old.SPRDSHT.FIL"

run_dir="$work/run"
log_tail=  # bytes added to the old log, for the check to name
fresh() {
  rm -rf "$run_dir"; mkdir "$run_dir"
  cp "$work/old" "$run_dir/TICK.PRN"
  printf "$log_tail" >> "$run_dir/TICK.PRN"
  cp "$work/old.SPRDSHT.FIL" "$run_dir/SPRDSHT.FIL"
}

# The reads an injection counts: the keys' and those of the folder's files.
files=("$work/keys")
for name in TICK.PRN OUTPUT OUTPUT.TMP SPRDSHT.FIL PRN ZEPHALON.JNL ZEPHALON.LCK CHART.SVG CHART.TMP; do
  files+=("$run_dir/$name")
done

# Runs the session in a fresh directory under strace, tracing the calls $1
# with the injection $2; leaves the status in $status and standard output
# in $run_dir/out.
session() {
  fresh
  mapfile -t paths < <(only "$1" "${files[@]}")
  { (cd "$run_dir" && strace -o /dev/null "${paths[@]}" -e trace="$1" -e inject="$1:$2" "$program" < "$work/keys" > out); } 2> /dev/null
  status=$?
}

log_is_whole() {
  for k in 0 1 2 3; do cmp -s "$run_dir/TICK.PRN" "$work/whole.$k" && return 0; done
  fail "$1: TICK.PRN torn: $(tail -c 40 "$run_dir/TICK.PRN" | od -c | head -3 | tr -s ' ')"
  return 1
}

sheet_is_whole() {
  cmp -s "$run_dir/SPRDSHT.FIL" "$work/old.SPRDSHT.FIL" || cmp -s "$run_dir/SPRDSHT.FIL" "$work/expected.SPRDSHT.FIL" ||
    fail "$1: SPRDSHT.FIL holds part of a series: $(od -c "$run_dir/SPRDSHT.FIL" | head -3 | tr -s ' ')"
}

no_journal() {
  [ ! -e "$run_dir/ZEPHALON.JNL" ] || fail "$1: the journal was left: $(od -c "$run_dir/ZEPHALON.JNL" | head -2 | tr -s ' ')"
}

# The next start of the menu repairs what a kill left.
after_next_start() {
  (cd "$run_dir" && printf 4 | "$program" > /dev/null)
}

still_evaluates() {
  rm -rf "$run_dir/OUTPUT" "$run_dir/SPRDSHT.FIL"
  local code=0
  (cd "$run_dir" && printf 24 | "$program" > /dev/null) || code=$?
  local lines records
  lines=$(tr -cd '\n' < "$run_dir/OUTPUT" | wc -c)
  records=$(tr -cd '\n' < "$run_dir/TICK.PRN" | wc -c)
  [ "$code" -eq 52 ] && [ "$lines" -eq $((records + 1)) ] || fail "$1: later evaluation gave status $code, $lines lines for $records records"
}

# The calls $1 of an undisturbed run (of the session, or of the command
# $2), and what each works on: stdin, stdout, "folder", the name of a file
# of the folder, or "other" (a library, or what a sanitizer reads), which
# is not the program's to handle.
calls_of() {
  fresh
  mapfile -t paths < <(only "$1" "${files[@]}")
  if [ $# -gt 1 ]; then
    (cd "$run_dir" && strace -y -o "$work/trace" "${paths[@]}" -e trace="$1" "$program" "$2" > /dev/null 2>&1) || true
  else
    (cd "$run_dir" && strace -y -o "$work/trace" "${paths[@]}" -e trace="$1" "$program" < "$work/keys" > out) || true
  fi
  awk -F'[<>]' -v calls="$1" -v folder="$run_dir" '
    { split($1, head, "("); if (index("," calls ",", "," head[1] ",") == 0) next }
    $1 ~ /^[a-z0-9]+\(0$/ { print "stdin"; next }
    $1 ~ /^[a-z0-9]+\(1$/ { print "stdout"; next }
    $1 ~ /^[a-z0-9]+\(2$/ { print "stderr"; next }
    $2 == folder { print "folder"; next }
    # The report is made in OUTPUT.TMP, and its failures name OUTPUT.
    index($2, folder "/") == 1 { name = substr($2, length(folder) + 2); print name == "OUTPUT.TMP" ? "OUTPUT" : name; next }
    $1 ~ /^rename\(/ { print "rename"; next }
    { print "other" }' "$work/trace"
}

# ------------------------------------------------------------ writes

mapfile -t targets < <(calls_of write)
total=${#targets[@]}
for file in OUTPUT SPRDSHT.FIL PRN TICK.PRN; do cp "$run_dir/$file" "$work/expected.$file"; done
[ "$total" -gt 40 ] || fail "only $total writes seen"
# The signals beyond the usual ones, each of which must take the exit path too.
# (The realtime ones by number: the first two belong to the C library.)
more_signals=(PIPE ALRM USR1 USR2 XCPU VTALRM PROF "$(kill -l RTMIN)" "$(kill -l RTMAX)")
first_stdout=0
first_prn=0

for ((n = 1; n <= total; n++)); do
  target=${targets[n - 1]}

  session write "signal=KILL:when=$n"
  checks=$((checks + 1))
  [ "$status" -eq 137 ] || fail "kill at write $n ($target): status $status"
  after_next_start
  sheet_is_whole "kill at write $n ($target), after the next start"
  no_journal "kill at write $n ($target), after the next start"
  log_is_whole "kill at write $n ($target)" && still_evaluates "kill at write $n"

  for error in ENOSPC EIO; do
    session write "error=$error:when=$n"
    checks=$((checks + 1))
    what="$error at write $n ($target)"
    if [ "$target" == stdout ]; then
      # The console is what failed: status 1, nothing more said.
      [ "$status" -eq 1 ] || fail "$what: status $status"
    else
      [ "$status" -eq 1 ] || fail "$what: status $status"
      said "Error writing $target file." || fail "$what: said '$(tail -c 40 "$run_dir/out")'"
    fi
    sheet_is_whole "$what"
    no_journal "$what"
    log_is_whole "$what" && still_evaluates "$what"
  done

  signals=(TERM INT HUP)
  # The rest at every write of a file of the folder, and at the first of
  # the many to the screen and to the printer.
  case $target in
    stdout) [ "$first_stdout" -eq 0 ] && signals+=("${more_signals[@]}"); first_stdout=1 ;;
    PRN) [ "$first_prn" -eq 0 ] && signals+=("${more_signals[@]}"); first_prn=1 ;;
    *) signals+=("${more_signals[@]}") ;;
  esac
  for signal in "${signals[@]}"; do
    session write "signal=$signal:when=$n"
    checks=$((checks + 1))
    what="signal $signal at write $n ($target)"
    number=$signal
    [[ $signal =~ ^[0-9]+$ ]] || number=$(kill -l "$signal")
    [ "$status" -eq $((128 + number)) ] || fail "$what: status $status"
    sheet_is_whole "$what"
    no_journal "$what"
    log_is_whole "$what" && still_evaluates "$what"
  done

  session write "error=EINTR:when=$n"
  checks=$((checks + 1))
  [ "$status" -eq 52 ] || fail "EINTR at write $n ($target): status $status"
  for file in OUTPUT SPRDSHT.FIL PRN TICK.PRN; do
    cmp -s "$run_dir/$file" "$work/expected.$file" || fail "EINTR at write $n ($target): $file differs"
  done
done

# ------------------------------------------- reads, closes, syncs, removals

# A failure at one of these calls: the session ends with status 1 and the
# message of the file (or of standard input), or, where the call's failure
# changes nothing (a close of a file only read, of the lock), goes on to its
# normal end; either way nothing is torn and no journal is left.
ends_named_or_normally() {
  local what=$1 expected=$2
  if [ "$status" -eq 52 ]; then
    for file in OUTPUT SPRDSHT.FIL PRN TICK.PRN; do
      cmp -s "$run_dir/$file" "$work/expected.$file" || fail "$what: status 52, but $file differs"
    done
  else
    [ "$status" -eq 1 ] || fail "$what: status $status"
    said "$expected" || fail "$what: said '$(tail -c 60 "$run_dir/out")', expected '$expected'"
  fi
  sheet_is_whole "$what"
  no_journal "$what"
  log_is_whole "$what" && still_evaluates "$what"
}

for call in read pread64; do
  mapfile -t targets < <(calls_of "$call")
  [ "$call" != read ] || [ ${#targets[@]} -gt 0 ] || fail "the session: no read of its files seen"
  for ((n = 1; n <= ${#targets[@]}; n++)); do
    target=${targets[n - 1]}
    [ "$target" == other ] && continue
    session "$call" "error=EIO:when=$n"
    checks=$((checks + 1))
    what="EIO at $call $n ($target)"
    # A read error never passes for the end of what was read.
    [ "$status" -eq 1 ] || fail "$what: status $status"
    if [ "$target" == stdin ]; then
      ends_named_or_normally "$what" "Error reading standard input."
    else
      ends_named_or_normally "$what" "Error reading $target file."
    fi
  done
done

mapfile -t targets < <(calls_of close)
for ((n = 1; n <= ${#targets[@]}; n++)); do
  target=${targets[n - 1]}
  [ "$target" == other ] && continue
  session close "error=EIO:when=$n"
  checks=$((checks + 1))
  what="EIO at close $n ($target)"
  # A spreadsheet file that may not have been written whole is truncated.
  if [ "$target" == SPRDSHT.FIL ]; then
    [ "$status" -eq 1 ] && cmp -s "$run_dir/SPRDSHT.FIL" "$work/old.SPRDSHT.FIL" ||
      fail "$what: status $status, SPRDSHT.FIL $(od -c "$run_dir/SPRDSHT.FIL" | head -2 | tr -s ' ')"
  fi
  ends_named_or_normally "$what" "Error writing $target file."
done

mapfile -t targets < <(calls_of fsync)
for ((n = 1; n <= ${#targets[@]}; n++)); do
  target=${targets[n - 1]}
  [ "$target" == other ] && continue
  session fsync "error=EIO:when=$n"
  checks=$((checks + 1))
  what="EIO at fsync $n ($target)"
  # The folder's sync belongs to the journal at the start of a series and
  # to the series at its end.
  if [ "$target" == folder ]; then
    said "Error writing ZEPHALON.JNL file." || said "Error writing SPRDSHT.FIL file." ||
      fail "$what: said '$(tail -c 60 "$run_dir/out")'"
    target=SPRDSHT.FIL
    [ "$status" -eq 1 ] || fail "$what: status $status"
    sheet_is_whole "$what"; no_journal "$what"; log_is_whole "$what"
  else
    ends_named_or_normally "$what" "Error writing $target file."
  fi
done

# The journal's removal: the last unlink of ZEPHALON.JNL in the session.
fresh
(cd "$run_dir" && strace -o "$work/trace" -e trace=unlink "$program" < "$work/keys" > out) || true
n=$(grep -n '^unlink("ZEPHALON.JNL")' "$work/trace" | tail -1 | cut -d: -f1)
[ -n "$n" ] || fail "no removal of the journal seen"
session unlink "error=EIO:when=$n"
checks=$((checks + 1))
what="EIO at the journal's removal"
[ "$status" -eq 1 ] && said "Error writing SPRDSHT.FIL file." || fail "$what: status $status, said '$(tail -c 40 "$run_dir/out")'"
cmp -s "$run_dir/SPRDSHT.FIL" "$work/old.SPRDSHT.FIL" || fail "$what: the series stayed without its journal's end"
after_next_start
cmp -s "$run_dir/SPRDSHT.FIL" "$work/old.SPRDSHT.FIL" || fail "$what: the next start changed SPRDSHT.FIL"
no_journal "$what, after the next start"

# --------------------------------------------------------- file-size limits

# Real short writes: a file-size limit makes the write that crosses it come
# back short and the next one fail. The program must ignore SIGXFSZ itself,
# so that such a write fails like any other.
largest=$(stat -c %s "$work/expected.OUTPUT" "$work/expected.PRN" "$work/expected.TICK.PRN" "$work/expected.SPRDSHT.FIL" | sort -n | tail -1)
old_size=$(stat -c %s "$work/old")
for ((limit = old_size; limit <= largest + 1; limit += 7)); do
  fresh
  # (Standard output goes through a pipe, which the limit does not touch.)
  (cd "$run_dir" && prlimit --fsize=$limit "$program" < "$work/keys" 2> /dev/null | cat > out
   exit "${PIPESTATUS[0]}")
  status=$?
  checks=$((checks + 1))
  what="file-size limit $limit"
  if [ "$limit" -gt "$largest" ]; then
    [ "$status" -eq 52 ] || fail "$what: status $status"
  else
    [ "$status" -eq 1 ] || fail "$what: status $status"
    said "Error writing TICK.PRN file." || said "Error writing OUTPUT file." || said "Error writing SPRDSHT.FIL file." ||
      said "Error writing PRN file." || fail "$what: said '$(tail -c 40 "$run_dir/out")'"
  fi
  sheet_is_whole "$what"
  no_journal "$what"
  log_is_whole "$what" && still_evaluates "$what"
done

# ------------------------------------------------ the subcommands

# The chart with a fault at each of its calls: an earlier chart stays whole
# unless the new one is whole, no temporary file is left, and the failure is
# named as the subcommands name it.
printf 'earlier chart' > "$work/old.CHART.SVG"
chart_run() {
  fresh
  cp "$work/old.CHART.SVG" "$run_dir/CHART.SVG"
  mapfile -t paths < <(only "$1" "${files[@]}")
  { (cd "$run_dir" && strace -o /dev/null "${paths[@]}" -e trace="$1" ${2:+-e inject="$1:$2"} "$program" chart > out 2> err); } 2> /dev/null
  status=$?
}
chart_run write
cp "$run_dir/CHART.SVG" "$work/expected.CHART.SVG"
chart_is_whole() {
  cmp -s "$run_dir/CHART.SVG" "$work/old.CHART.SVG" || cmp -s "$run_dir/CHART.SVG" "$work/expected.CHART.SVG" ||
    fail "$1: CHART.SVG is neither the old chart nor the new one"
  [ ! -e "$run_dir/CHART.TMP" ] || fail "$1: CHART.TMP was left"
  cmp -s "$run_dir/TICK.PRN" "$work/old" || fail "$1: TICK.PRN changed"
}
err_starts() { [ "$(head -c ${#1} "$run_dir/err")" == "$1" ] && [ "$(wc -l < "$run_dir/err")" -eq 1 ]; }

for call in write read close fsync rename; do
  mapfile -t targets < <(calls_of "$call" chart)
  [ "$call" != read ] || [ ${#targets[@]} -gt 0 ] || fail "chart: no read of TICK.PRN seen"
  for ((n = 1; n <= ${#targets[@]}; n++)); do
    target=${targets[n - 1]}
    [ "$target" == other ] && continue
    faults=(EIO)
    [ "$call" == write ] && faults=(ENOSPC EIO signal=TERM signal=HUP signal=PIPE signal=KILL)
    [ "$call" == rename ] && faults=(EXDEV EIO)
    for fault in "${faults[@]}"; do
      case $fault in signal=*) injection=$fault ;; *) injection=error=$fault ;; esac
      chart_run "$call" "$injection:when=$n"
      checks=$((checks + 1))
      what="chart: $fault at $call $n ($target)"
      case $fault in
        signal=KILL) [ "$status" -eq 137 ] || fail "$what: status $status"; rm -f "$run_dir/CHART.TMP" ;;
        signal=*) [ "$status" -eq $((128 + $(kill -l "${fault#signal=}"))) ] || fail "$what: status $status" ;;
        *)
          if [ "$call" == read ]; then
            [ "$status" -eq 2 ] && err_starts "zephalon: cannot read TICK.PRN: " || fail "$what: status $status, said '$(cat "$run_dir/err")'"
          elif [ "$status" -ne 0 ] || [ "$call" != close ]; then
            [ "$status" -eq 1 ] && err_starts "zephalon: cannot write CHART." || fail "$what: status $status, said '$(cat "$run_dir/err")'"
          fi
          ;;
      esac
      chart_is_whole "$what"
    done
  done
done

# The check's findings into a full disk at each write, and a read error at
# each read: status 2, named.
log_tail='\r\n'  # something to name
for call in write read; do
  mapfile -t targets < <(calls_of "$call" check)
  [ "$call" != read ] || [ ${#targets[@]} -gt 0 ] || fail "check: no read of TICK.PRN seen"
  for ((n = 1; n <= ${#targets[@]}; n++)); do
    [ "${targets[n - 1]}" == other ] && continue
    fresh
    mapfile -t paths < <(only "$call" "${files[@]}")
    { (cd "$run_dir" && strace -o /dev/null "${paths[@]}" -e trace=$call -e inject=$call:error=$([ $call == write ] && echo ENOSPC || echo EIO):when=$n \
        "$program" check > out 2> err); } 2> /dev/null
    status=$?
    checks=$((checks + 1))
    what="check: fault at $call $n (${targets[n - 1]})"
    if [ "$call" == write ]; then
      [ "$status" -eq 2 ] && err_starts "zephalon: cannot write standard output: No space left on device" ||
        fail "$what: status $status, said '$(cat "$run_dir/err")'"
    else
      [ "$status" -eq 2 ] && err_starts "zephalon: cannot read TICK.PRN: Input/output error" ||
        fail "$what: status $status, said '$(cat "$run_dir/err")'"
    fi
  done
done

log_tail=

# --help and --version into a full disk.
for option in --help --version; do
  "$program" "$option" > /dev/full 2> "$work/err"
  status=$?
  checks=$((checks + 1))
  [ "$status" -eq 1 ] && [ "$(cat "$work/err")" == "zephalon: cannot write standard output: No space left on device" ] ||
    fail "$option > /dev/full: status $status, said '$(cat "$work/err")'"
done

# The check into a pipe whose reader has gone: killed by SIGPIPE, as grep is,
# with nothing said.
fresh
for i in $(seq 3000); do printf '\r\n'; done >> "$run_dir/TICK.PRN"
(cd "$run_dir" && "$program" check 2> err | head -c 10 > /dev/null; exit "${PIPESTATUS[0]}")
status=$?
checks=$((checks + 1))
[ "$status" -eq 141 ] && [ ! -s "$run_dir/err" ] || fail "check into a closed pipe: status $status, said '$(cat "$run_dir/err")'"

echo "fault tests ($total writes, $checks faults): $((checks - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
