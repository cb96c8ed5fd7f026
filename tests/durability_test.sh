#!/usr/bin/env bash
# Each record the dialogue accepts is on the disk before the program goes
# on, as its system calls show it (strace): written to TICK.PRN in one
# write and synced before the next prompt, record by record.
set -u
. "$(dirname "$0")/needs.sh"
needs strace
work=$(realpath "$(mktemp -d)")
trap 'rm -rf "$work"' EXIT
# A copy of its own: the program's processes here are no other test's.
cp "$(realpath "$1")" "$work/zephalon"
mkdir "$work/run"
printf '01/01/93   5\r\n' > "$work/run/TICK.PRN"
printf '101/02/93\n7\n01/03/93\n-45\n01/04/93\n300\nE\n4' > "$work/keys"
status=0
(cd "$work/run" && strace -y -o "$work/trace" -e trace=write,fsync,fdatasync ../zephalon < "$work/keys" > out) ||
  status=$?
# One letter a call: w a write to TICK.PRN, s a sync of it, p a write to
# standard output (a prompt or the menu), each run of p's as one.
calls=$(awk -F'[(<>]' -v tickLog="$work/run/TICK.PRN" '
  $1 == "write" && $3 == tickLog { printf "w"; next }
  ($1 == "fsync" || $1 == "fdatasync") && $3 == tickLog { printf "s"; next }
  $1 == "write" && $2 == "1" { printf "p" }' "$work/trace" | tr -s p)
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
[ "$status" -eq 52 ] || fail "status $status"
[ "$calls" == pwspwspwsp ] || fail "the calls went '$calls' (w write, s sync, p prompt), not 'pwspwspwsp'"
expected=$(printf '01/01/93   5\r\n01/02/93   7\r\n01/03/93   -45\r\n01/04/93   300\r\n')
[ "$(cat "$work/run/TICK.PRN")" == "$expected" ] || fail "TICK.PRN holds $(od -c "$work/run/TICK.PRN" | head -3)"
echo "durability tests: $((3 - failures)) of 3 passed"
[ "$failures" -eq 0 ]
