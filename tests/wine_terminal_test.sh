#!/usr/bin/env bash
# The Windows program in a console: wine's, in a tmux pane. Checks the menu
# row by row, a key read without Enter, F5 as no digit, the dialogue's rows,
# a line edited with Backspace and with Ctrl-U, the exit status, Ctrl-C, and
# the terminal's mode after each end.
#
#   wine_terminal_test.sh WINE_RUN PROGRAM.exe
set -u
runner=$(realpath "$1")
program=$(realpath "$2")
work=$(mktemp -d)
socket="zephalon-wine-test-$$-0"
sessions=0
failures=0
trap 'tmux -L "$socket" kill-server 2>/dev/null; rm -rf "$work"' EXIT

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
tm() { tmux -L "$socket" -f /dev/null "$@"; }

cat > "$work/wrap.sh" <<WRAP
stty -g > stty.before
'$runner' '$program'
echo \$? > status
stty -g > stty.after
sleep 600
WRAP
# Each session gets a server of its own: one that is still going away
# cannot take the next session with it.
start() {
  tm kill-server 2>/dev/null
  sessions=$((sessions + 1))
  socket="${socket%-*}-$sessions"
  rm -f "$work"/stty.* "$work"/status "$work"/TICK.PRN
  tm new-session -d -x 80 -y 24 -c "$work" "bash wrap.sh"
  wait_for 'Input Number of Selection'
}
screen() { tm capture-pane -p -N -t 0 | sed 's/ *$//'; }
row() { screen | sed -n "${1}p"; }
cursor() { tm display-message -p -t 0 '#{cursor_x},#{cursor_y}'; }
wait_for() {
  for _ in $(seq 200); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.05
  done
  fail "waited in vain for '$1'"; screen; return 1
}
wait_for_exit() {
  for _ in $(seq 200); do
    [ -s "$work/status" ] && [ -s "$work/stty.after" ] && return 0
    sleep 0.05
  done
  fail "program did not end"; return 1
}
expect_row() {
  local got; got=$(row "$1")
  [ "$got" == "$2" ] || fail "row $1 is '$got', expected '$2' ($3)"
}
expect_menu() {
  expect_row 2 "V1.0              ZEPHALON" "$1"
  expect_row 4 "1) Update Data" "$1"
  expect_row 5 "2) Show Evaluation" "$1"
  expect_row 6 "3) Print Output" "$1"
  expect_row 7 "4) Exit" "$1"
  expect_row 9 "Input Number of Selection(1-4):" "$1"
  expect_row 10 "" "$1"
}
# Waits until the screen and the cursor stay the same for a while.
settle() {
  local before after
  before=$(screen; cursor)
  for _ in $(seq 50); do
    sleep 0.3
    after=$(screen; cursor)
    [ "$after" == "$before" ] && return 0
    before=$after
  done
}

start
expect_menu "first menu"
[ "$(cursor)" == "32,8" ] || fail "cursor at $(cursor), expected column 33 of row 9"

tm send-keys -t 0 x
settle
expect_menu "after x, with no Enter"
tm send-keys -t 0 F5
settle
expect_menu "after F5"
screen | grep -q 'Date' && fail "F5 ran choice 1"

tm send-keys -t 0 1
wait_for 'Date (mm/dd/yy)'
expect_row 9 "Input Number of Selection(1-4): 1" "echo of 1"
expect_row 10 "Date (mm/dd/yy), (E)xit:" "date prompt"
tm send-keys -t 0 '01/02/90x' BSpace Enter
wait_for 'Tick (ie'
expect_row 10 "Date (mm/dd/yy), (E)xit: 01/02/90" "date edited with Backspace"
tm send-keys -t 0 '999' C-u '300' Enter
settle
expect_row 11 "Tick (ie; 300 or -300): 300" "tick edited with Ctrl-U"
expect_row 12 "" "empty row before the next prompt"
expect_row 13 "Date (mm/dd/yy), (E)xit:" "next date prompt"
[ "$(cursor)" == "25,12" ] || fail "cursor at $(cursor) after the next date prompt"
tm send-keys -t 0 E Enter
settle
expect_menu "back from the dialogue"
tm send-keys -t 0 4
wait_for_exit
[ "$(cat "$work/status")" == 52 ] || fail "exit status $(cat "$work/status"), expected 52"
cmp -s "$work/stty.before" "$work/stty.after" || fail "terminal mode changed (exit 52)"
[ "$(od -An -c "$work/TICK.PRN" | tr -s ' ')" == "$(printf '01/02/90   300\r\n' | od -An -c | tr -s ' ')" ] ||
  fail "TICK.PRN holds '$(cat -A "$work/TICK.PRN")'"

# Ctrl-C in the dialogue ends the program as Windows ends it (status
# C000013Ah, of which the shell sees the low byte) and keeps the record.
start
tm send-keys -t 0 1
wait_for 'Date (mm/dd/yy)'
tm send-keys -t 0 '02/03/93' Enter
wait_for 'Tick (ie'
tm send-keys -t 0 -- '-45' Enter
settle
tm send-keys -t 0 C-c
wait_for_exit
[ "$(cat "$work/status")" == 58 ] || fail "exit status $(cat "$work/status") after Ctrl-C, expected 58"
cmp -s "$work/stty.before" "$work/stty.after" || fail "terminal mode changed (Ctrl-C)"
grep -q -- "02/03/93   -45" "$work/TICK.PRN" || fail "record lost to Ctrl-C: $(cat -A "$work/TICK.PRN")"

if [ "$failures" -eq 0 ]; then echo "wine terminal tests: 1 passed, 0 failed"; exit 0; fi
echo "wine terminal tests: 0 passed, $failures failed"
exit 1
