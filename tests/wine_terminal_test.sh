#!/usr/bin/env bash
# The Windows program in a console: wine's, in a tmux pane. Checks the menu
# row by row, a key read without Enter, F5 as no digit, the dialogue's rows,
# a line edited with Backspace and with Ctrl-U, a Tab and a control byte
# kept in the line, Ctrl-L, a pasted CR LF, the exit status, the row
# ended on the exit path, an argument beyond ASCII in a message (on the
# console and in a file), Ctrl-C, and the terminal's mode after each end;
# with console_driver.exe for a parent, the console's own modes and code
# pages after Ctrl-C.
#
#   wine_terminal_test.sh WINE_RUN PROGRAM.exe CONSOLE_DRIVER.exe
set -u
runner=$(realpath "$1")
program=$(realpath "$2")
driver=$(realpath "$3")
. "$(dirname "$0")/needs.sh"
needs tmux stty wine
. "$(dirname "$0")/tmux_screen.sh"

# After the session, the program once more with an unknown command beyond
# ASCII, its message on the console, then in a file.
cat > "$work/wrap.sh" <<WRAP
export LC_ALL=C.UTF-8
stty -g > stty.before
'$runner' '$program'
echo \$? > status
stty -g > stty.after
'$runner' '$program' café
'$runner' '$program' café 2> argument.bytes
echo \$? > argument.status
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
# A Tab typed into a date goes into the line, shown as a blank, and the date
# is refused as through a pipe; another control byte shows as a caret mark;
# Ctrl-L draws the prompt and the line again at the top of a cleared
# screen; a pasted CR LF is one Enter.
tm send-keys -t 0 '01/08/93' Tab '250' Enter
settle
expect_row 13 "Date (mm/dd/yy), (E)xit: 01/08/93 250" "a Tab in a date, shown as a blank"
expect_row 15 "Error in Date input." "a Tab in a date, refused"
tm send-keys -t 0 '01/0' C-k C-l
settle
expect_row 1 "Date (mm/dd/yy), (E)xit: 01/0^K" "Ctrl-L, and a control byte as a caret mark"
[ -z "$(screen | sed -n '2,24p' | tr -d ' \n')" ] || fail "Ctrl-L left rows below the line"
tm send-keys -t 0 C-u
tm set-buffer -b pasted $'01/18/93\r\n90\r\n'
tm paste-buffer -r -b pasted -t 0
settle
expect_row 1 "Date (mm/dd/yy), (E)xit: 01/18/93" "a pasted date ended by CR LF"
expect_row 2 "Tick (ie; 300 or -300): 90" "a pasted tick ended by CR LF"
expect_row 4 "Date (mm/dd/yy), (E)xit:" "one Enter for each CR LF pasted"
tm send-keys -t 0 E Enter
settle
expect_menu "back from the dialogue" ""
tm send-keys -t 0 4
wait_for_exit
expect_status "exit" 52
expect_mode_restored "exit 52"
[ "$(od -An -c "$work/TICK.PRN" | tr -s ' ')" == "$(printf '01/02/90   300\r\n01/18/93   90\r\n' | od -An -c | tr -s ' ')" ] ||
  fail "TICK.PRN holds '$(cat -A "$work/TICK.PRN")'"
# The exit path ended the menu's row: what follows starts on a row of its own.
wait_for "Try 'zephalon --help'."
expect_row 9 "Input Number of Selection(1-4): 4" "after the exit path"
expect_row 10 "zephalon: unknown command 'café'" "a UTF-8 argument on the console"
expect_row 11 "Try 'zephalon --help'." "a UTF-8 argument on the console"
for _ in $(seq 200); do [ -s "$work/argument.status" ] && break; sleep 0.05; done
[ "$(cat "$work/argument.status")" == "2" ] || fail "unknown command: status $(cat "$work/argument.status")"
[ "$(od -An -tx1 "$work/argument.bytes")" == "$(printf "zephalon: unknown command 'caf\xc3\xa9'\nTry 'zephalon --help'.\n" |
  od -An -tx1)" ] || fail "a UTF-8 argument in a file: '$(cat -A "$work/argument.bytes")'"

# Ctrl-C in the dialogue ends the program as Windows ends it (status
# C000013Ah) and keeps the record. The program's parent is a Windows
# program that left virtual-terminal input on; it finds the console's modes
# and code pages as they were.
{
  echo 'export LC_ALL=C.UTF-8'
  echo 'stty -g > stty.before'
  printf '%q ' "$runner" "$driver" timeout:200 mode:+200 "run:Z:${program//\//\\}" exit:0xC000013A
  echo '2> driver.log'
  echo 'echo $? > status'
  echo 'stty -g > stty.after'
  echo 'sleep 600'
} > "$work/wrap.sh"
start_session
tm send-keys -t 0 F5
settle
expect_menu "after F5, virtual-terminal input left on by the parent" ""
tm send-keys -t 0 1
wait_for 'Date (mm/dd/yy)'
tm send-keys -t 0 '02/03/93' Enter
wait_for 'Tick (ie'
tm send-keys -t 0 -- '-45' Enter
settle
tm send-keys -t 0 C-c
wait_for_exit
[ "$(cat "$work/status")" == "0" ] || fail "Ctrl-C under a Windows parent: $(cat "$work/driver.log")"
expect_mode_restored "Ctrl-C"
grep -q -- "02/03/93   -45" "$work/TICK.PRN" || fail "record lost to Ctrl-C: $(cat -A "$work/TICK.PRN")"

report "wine terminal tests"
