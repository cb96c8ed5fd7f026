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
. "$(dirname "$0")/needs.sh"
needs tmux stty wine
. "$(dirname "$0")/tmux_screen.sh"

cat > "$work/wrap.sh" <<WRAP
stty -g > stty.before
'$runner' '$program'
echo \$? > status
stty -g > stty.after
sleep 600
WRAP
start_session
expect_menu "first menu" ""
[ "$(cursor)" == "32,8" ] || fail "cursor at $(cursor), expected column 33 of row 9"

expect_keys_at_the_menu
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
expect_menu "back from the dialogue" ""
tm send-keys -t 0 4
wait_for_exit
expect_status "exit" 52
expect_mode_restored "exit 52"
[ "$(od -An -c "$work/TICK.PRN" | tr -s ' ')" == "$(printf '01/02/90   300\r\n' | od -An -c | tr -s ' ')" ] ||
  fail "TICK.PRN holds '$(cat -A "$work/TICK.PRN")'"

# Ctrl-C in the dialogue ends the program as Windows ends it (status
# C000013Ah, of which the shell sees the low byte) and keeps the record.
start_session
tm send-keys -t 0 1
wait_for 'Date (mm/dd/yy)'
tm send-keys -t 0 '02/03/93' Enter
wait_for 'Tick (ie'
tm send-keys -t 0 -- '-45' Enter
settle
tm send-keys -t 0 C-c
wait_for_exit
expect_status "Ctrl-C" 58
expect_mode_restored "Ctrl-C"
grep -q -- "02/03/93   -45" "$work/TICK.PRN" || fail "record lost to Ctrl-C: $(cat -A "$work/TICK.PRN")"

report "wine terminal tests"
