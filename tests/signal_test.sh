#!/usr/bin/env bash
# Every signal whose default is to end the program, sent to it at the menu
# and in the dialogue in a real terminal (a tmux pane): the program dies of
# that signal, with the terminal's mode as it was before it started. A
# signal that the shell started it with ignored stays ignored.
set -u
. "$(dirname "$0")/needs.sh"
needs tmux stty pgrep
. "$(dirname "$0")/tmux_screen.sh"
# A copy of its own: the program's processes here are no other test's.
cp "$(realpath "$1")" "$work/zephalon"
program=$work/zephalon

# Starts a session and waits for the program's process to be known.
start_program() {
  rm -f "$work/pid"
  start_session
  for _ in $(seq 200); do [ -s "$work/pid" ] && return 0; sleep 0.05; done
  fail "the program's process was never told"
}

# The pane's wrapper: the lines of $1, then the program started by the
# command $2 in the pane's foreground, its process noted for the test, and
# the terminal's mode noted before and after it.
write_wrapper() {
  {
    printf '%s\n' "$1" 'stty -g > stty.before' "$2 < /dev/tty &"
    cat <<'TAIL'
echo $! > pid.new
mv pid.new pid
wait $!
echo $? > status
stty -g > stty.after
sleep 600
TAIL
  } > "$work/wrap.sh"
}

# The signal named in `ignore`, if any, ignored by the shell that starts it.
write_wrapper "[ -s ignore ] && trap '' \"\$(cat ignore)\"" "'$program'"

# (Not SIGINT and SIGQUIT: a shell without job control starts a program in
# the background with them ignored, and so they stay. The realtime signals
# by number: the first two belong to the C library.)
signals=(PIPE USR1 USR2 XCPU ALRM VTALRM PROF "$(kill -l RTMIN)" "$(kill -l RTMAX)" TERM HUP)
for signal in "${signals[@]}"; do
  number=$signal
  [[ $signal =~ ^[0-9]+$ ]] || number=$(kill -l "$signal")
  for place in menu dialogue; do
    rm -f "$work/ignore"
    start_program
    if [ "$place" == dialogue ]; then
      tm send-keys -t 0 1
      wait_for 'Date (mm/dd/yy)'
      tm send-keys -t 0 '01/0'
      settle
    fi
    kill -s "$signal" "$(cat "$work/pid")" 2> /dev/null || kill "-$number" "$(cat "$work/pid")"
    wait_for_exit
    expect_status "signal $signal at the $place" $((128 + number))
    expect_mode_restored "signal $signal at the $place"
  done
done

# Ignored by whoever started the program: the signal changes nothing, and
# the program goes on to its normal end.
for signal in PIPE USR1 TERM; do
  printf '%s' "$signal" > "$work/ignore"
  start_program
  kill -s "$signal" "$(cat "$work/pid")"
  settle
  expect_menu "after an ignored SIG$signal" ""
  tm send-keys -t 0 4
  wait_for_exit
  expect_status "ignored SIG$signal, then 4" 52
  expect_mode_restored "ignored SIG$signal"
done
rm -f "$work/ignore"

# A signal that comes as a key's echo is written waits for the echo and the
# cursor's place after it: the row is ended after the echo, never before
# it (strace delivers SIGTERM at the very write of the echo of x).
write_wrapper 'injection=()
[ -s inject ] && injection=(-e inject=write:signal=TERM:when=$(cat inject))' \
  "strace -o trace -e trace=write \"\${injection[@]}\" '$program'"
needs strace
rm -f "$work/inject"
start_program
tm send-keys -t 0 x
settle
tm send-keys -t 0 4
wait_for_exit
# The write of the echo: the write of x alone, on the terminal.
echo_write=$(grep '^write(' "$work/trace" | grep -n '"x", 1)' | head -1 | cut -d: -f1)
if [ -z "$echo_write" ]; then
  fail "no echo of x seen in $(wc -l < "$work/trace") writes"
else
  echo "$echo_write" > "$work/inject"
  start_program
  tm send-keys -t 0 x
  wait_for_exit
  expect_row 9 "Input Number of Selection(1-4): x" "a signal at the echo's write"
  [ "$(cursor)" == "0,9" ] || fail "a signal at the echo's write: the cursor at $(cursor), not at the start of the next row"
  expect_status "a signal at the echo's write" $((128 + 15))
  expect_mode_restored "a signal at the echo's write"
fi

report "signal tests"
