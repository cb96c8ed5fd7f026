#!/usr/bin/env bash
# One session (three records added, an evaluation, a print) with a fault at
# each of its writes in turn: SIGKILL, ENOSPC, EIO, EINTR, SIGTERM, SIGINT
# and SIGHUP at write N, and real short writes at a range of file-size
# limits. After each, TICK.PRN must hold the old bytes plus whole accepted
# records, SPRDSHT.FIL its old bytes or those plus the evaluation's whole
# series (SIGKILL may leave part of one), a failure must be reported with
# status 1 and the name of its file, EINTR must change nothing, and the log
# must still evaluate.
set -u
program=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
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
fresh() {
  rm -rf "$run_dir"; mkdir "$run_dir"
  cp "$work/old" "$run_dir/TICK.PRN"
  cp "$work/old.SPRDSHT.FIL" "$run_dir/SPRDSHT.FIL"
}

# Runs the session in a fresh directory under strace with the given
# injection; leaves the status in $status and standard output in $run_dir/out.
session() {
  fresh
  { (cd "$run_dir" && strace -o /dev/null -e trace=write -e inject=write:"$1" "$program" < "$work/keys" > out); } 2> /dev/null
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

still_evaluates() {
  rm -rf "$run_dir/OUTPUT" "$run_dir/SPRDSHT.FIL"
  local code=0
  (cd "$run_dir" && printf 24 | "$program" > /dev/null) || code=$?
  local lines records
  lines=$(tr -cd '\n' < "$run_dir/OUTPUT" | wc -c)
  records=$(tr -cd '\n' < "$run_dir/TICK.PRN" | wc -c)
  [ "$code" -eq 52 ] && [ "$lines" -eq $((records + 1)) ] || fail "$1: later evaluation gave status $code, $lines lines for $records records"
}

# The writes of an undisturbed session, and the file each goes to.
fresh
(cd "$run_dir" && strace -y -o "$work/trace" -e trace=write "$program" < "$work/keys" > out) || true
mapfile -t targets < <(awk -F'[<>]' '/^write\(/ { n = split($2, p, "/"); print ($1 ~ /^write\(1/) ? "stdout" : p[n] }' "$work/trace")
total=${#targets[@]}
for file in OUTPUT SPRDSHT.FIL PRN TICK.PRN; do cp "$run_dir/$file" "$work/expected.$file"; done
[ "$total" -gt 40 ] || fail "only $total writes seen"

for ((n = 1; n <= total; n++)); do
  target=${targets[n - 1]}

  session "signal=KILL:when=$n"
  checks=$((checks + 1))
  [ "$status" -eq 137 ] || fail "kill at write $n ($target): status $status"
  log_is_whole "kill at write $n ($target)" && still_evaluates "kill at write $n"

  for error in ENOSPC EIO; do
    session "error=$error:when=$n"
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
    log_is_whole "$what" && still_evaluates "$what"
  done

  for signal in TERM INT HUP; do
    session "signal=$signal:when=$n"
    checks=$((checks + 1))
    what="SIG$signal at write $n ($target)"
    [ "$status" -eq $((128 + $(kill -l "$signal"))) ] || fail "$what: status $status"
    sheet_is_whole "$what"
    log_is_whole "$what" && still_evaluates "$what"
  done

  session "error=EINTR:when=$n"
  checks=$((checks + 1))
  [ "$status" -eq 52 ] || fail "EINTR at write $n ($target): status $status"
  for file in OUTPUT SPRDSHT.FIL PRN TICK.PRN; do
    cmp -s "$run_dir/$file" "$work/expected.$file" || fail "EINTR at write $n ($target): $file differs"
  done
done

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
  log_is_whole "$what" && still_evaluates "$what"
done

echo "fault tests ($total writes, $checks faults): $((checks - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
