#!/usr/bin/env bash
# Runs the program in a real terminal (a tmux pane) and checks the screen row
# by row, the cursor, the echo, and that the terminal's mode is the same after
# the program ends, whichever way it ends.
set -u
. "$(dirname "$0")/needs.sh"
needs tmux pgrep stty
. "$(dirname "$0")/tmux_screen.sh"
# A copy of its own, whose processes are this test's alone: the process a
# signal is sent to is found by this path (the pane's shell starts it).
cp "$(realpath "$1")" "$work/zephalon"
program=$work/zephalon

# Starts the program in a fresh 80x24 pane, as a job of a shell with job
# control like a user's: it notes the terminal mode before and after the
# program, the mode while the program is stopped, and its exit status, and
# then shows a shell's prompt. With a file `term`, the program gets that TERM
# and starts once the file `start` is there.
cat > "$work/wrap.sh" <<WRAP
set -m
trap true INT QUIT
stty -g > stty.before
if [ -e term ]; then
  export TERM=\$(cat term)
  while [ ! -e start ]; do sleep 0.05; done
fi
'$program'
status=\$?
if [ \$status -eq 148 ]; then
  stty -g > stty.stopped
  while [ ! -e go ]; do sleep 0.05; done
  fg > /dev/null
  status=\$?
fi
echo \$status > status
stty -g > stty.after
printf '$ '
sleep 600
WRAP

# The whole screen: rows 1, 2, ... as given, every row after them empty.
expect_screen() {
  local what=$1 r=1
  shift
  for want in "$@"; do expect_row $r "$want" "$what"; r=$((r + 1)); done
  [ -z "$(screen | sed -n "$r,\$p" | tr -d ' \n')" ] || fail "text below row $((r - 1)) ($what)"
}
menu_rows=("" "V1.0              ZEPHALON" "" "1) Update Data" "2) Show Evaluation" "3) Print Output" "4) Exit" "")

# The menu, the cursor at column 33 of row 9, nothing below.
start_session
expect_menu "first menu" ""
[ "$(cursor)" == "32,8" ] || fail "cursor at $(cursor), expected column 33 of row 9"
[ -z "$(screen | sed -n '10,24p' | tr -d ' \n')" ] || fail "text below the menu"

# Other keys, F5, and the dialogue on the echoed 1's screen.
expect_keys_at_the_menu
tm send-keys -t 0 '01/02/90' Enter
wait_for 'Tick (ie'
expect_row 10 "Date (mm/dd/yy), (E)xit: 01/02/90" "typed date echoed"
expect_row 11 "Tick (ie; 300 or -300): " "tick prompt"
tm send-keys -t 0 '300' Enter
settle
expect_row 11 "Tick (ie; 300 or -300): 300" "typed tick echoed"
expect_row 12 "" "empty row before the next prompt"
expect_row 13 "Date (mm/dd/yy), (E)xit: " "next date prompt"
tm send-keys -t 0 'x' Enter
settle
expect_row 14 "" "row before the date error"
expect_row 15 "Error in Date input." "date error"
expect_row 16 "" "row after the date error"
expect_row 17 "Date (mm/dd/yy), (E)xit: " "date prompt after the error"
tm send-keys -t 0 'E' Enter
settle
expect_menu "back from the dialogue" ""
[ "$(cat "$work/TICK.PRN" | od -An -c | tr -s ' ')" == "$(printf '01/02/90   300\r\n' | od -An -c | tr -s ' ')" ] ||
  fail "TICK.PRN holds '$(cat -A "$work/TICK.PRN")'"

# Keys typed ahead are taken one per pass, each echoed as it is read: the
# screen is the menu again, then the 4 after the prompt.
tm send-keys -t 0 'ab'
settle
expect_menu "after typed-ahead keys" ""
tm send-keys -t 0 4
wait_for_exit
expect_status "typed ahead, then 4" 52
expect_row 9 "Input Number of Selection(1-4): 4" "echo of 4 stays"
expect_mode_restored "exit 52"
settle
expect_row 10 '$' "the shell's prompt on a row of its own after 4"
[ "$(cursor)" == "2,9" ] || fail "cursor at $(cursor) after the shell's prompt, expected 2,9"

# The same session typed key by key, sent all at once, and pasted gives
# the very same screen, row for row, and the same cursor.
session_keys=(5 1 '01/02/90' Enter 300 Enter 'x' Enter '01/03/90' Enter '-45' Enter)
start_session
for key in "${session_keys[@]}"; do tm send-keys -t 0 -- "$key"; sleep 0.15; done
settle
one_by_one=$(screen; cursor)
one_by_one_log=$(od -An -c "$work/TICK.PRN")
start_session
tm send-keys -t 0 -- "${session_keys[@]}"
settle
all_at_once=$(screen; cursor)
[ "$all_at_once" == "$one_by_one" ] || fail "typed ahead, the screen differs:
$all_at_once
--- typed one by one:
$one_by_one"
# Pasted with any line end (CR as Enter sends, LF, CR LF): the same screen
# and the same log.
for enter in '\r' '\n' '\r\n'; do
  start_session
  keys=$(printf "5101/02/90${enter}300${enter}x${enter}01/03/90${enter}-45${enter}"; echo .)
  tm set-buffer -b keys "${keys%.}"
  tm paste-buffer -r -b keys -t 0  # as they are: LF not made CR
  settle
  pasted=$(screen; cursor)
  [ "$pasted" == "$one_by_one" ] || fail "pasted with $enter, the screen differs:
$pasted
--- typed one by one:
$one_by_one"
  [ "$(od -An -c "$work/TICK.PRN")" == "$one_by_one_log" ] || fail "pasted with $enter, TICK.PRN holds $(cat -A "$work/TICK.PRN")"
done
expect_row 9 "Input Number of Selection(1-4): 1" "the 1 typed ahead is echoed"
expect_row 10 "Date (mm/dd/yy), (E)xit: 01/02/90" "the date typed ahead stands at its prompt"
expect_row 11 "Tick (ie; 300 or -300): 300" "the tick typed ahead stands at its prompt"
expect_row 13 "Date (mm/dd/yy), (E)xit: x" "a refused date at its prompt"
expect_row 18 "Tick (ie; 300 or -300): -45" "the last tick"
expect_row 20 "Date (mm/dd/yy), (E)xit: " "the next prompt"

# Editing keys inside a date: an arrow and a Backspace; a line that wraps,
# edited at its start.
start_session
tm send-keys -t 0 1
wait_for 'Date (mm/dd/yy)'
tm send-keys -t 0 '01/0' Left Left BSpace 9 Right Right '3/93' Enter
wait_for 'Tick (ie'
expect_row 10 "Date (mm/dd/yy), (E)xit: 09/03/93" "date edited with an arrow and Backspace"
tm send-keys -t 0 12 Enter
settle
long=$(printf 'a%.0s' $(seq 60))
tm send-keys -t 0 "$long"
sleep 0.2
tm send-keys -t 0 Home Right XY End Z
settle
expect_row 13 "Date (mm/dd/yy), (E)xit: aXY$(printf 'a%.0s' $(seq 52))" "wrapped line, first row"
expect_row 14 "aaaaaaaZ" "wrapped line, second row"
[ "$(cursor)" == "8,13" ] || fail "cursor at $(cursor) after the wrapped line, expected 8,13"
tm send-keys -t 0 BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace
settle
expect_row 13 "Date (mm/dd/yy), (E)xit: aXY$(printf 'a%.0s' $(seq 51))" "back to one row"
expect_row 14 "" "the second row is gone"
[ "$(cursor)" == "79,12" ] || fail "cursor at $(cursor) after erasing the wrap, expected 79,12"
tm send-keys -t 0 Enter
settle
expect_row 14 "" "row before the date error"
expect_row 15 "Error in Date input." "the long date refused"
tm send-keys -t 0 E Enter
wait_for_menu
tm send-keys -t 0 4
wait_for_exit
expect_status "after editing" 52
expect_mode_restored "after editing"
[ "$(od -An -c "$work/TICK.PRN" | tr -s ' ')" == "$(printf '09/03/93   12\r\n' | od -An -c | tr -s ' ')" ] ||
  fail "TICK.PRN holds '$(cat -A "$work/TICK.PRN")'"

# What is typed is what is kept: a Tab pasted into a date goes into the
# line (shown as a blank) and the date is refused, as through a pipe.
start_session
tm send-keys -t 0 1
wait_for 'Date (mm/dd/yy)'
keys=$(printf '01/08/93\t250\r300\r'; echo .)
tm set-buffer -b keys "${keys%.}"
tm paste-buffer -r -b keys -t 0
settle
expect_screen "a Tab pasted into a date" "${menu_rows[@]}" "Input Number of Selection(1-4): 1" \
  "Date (mm/dd/yy), (E)xit: 01/08/93 250" "" "Error in Date input." "" "Date (mm/dd/yy), (E)xit: 300" "" \
  "Error in Date input." "" "Date (mm/dd/yy), (E)xit: "
# Characters of two columns: the cursor stands right after Left.
keys=$(printf '\346\227\245\346\234\254\350\252\236'; echo .)
tm send-keys -t 0 -l "${keys%.}"
tm send-keys -t 0 Left
settle
expect_row 18 "Date (mm/dd/yy), (E)xit: ${keys%.}" "wide characters"
[ "$(cursor)" == "29,17" ] || fail "cursor at $(cursor) after wide characters and Left, expected 29,17"
# Ctrl-L clears the screen and shows the prompt and the line at its top.
tm send-keys -t 0 C-l
settle
expect_screen "Ctrl-L in a line" "Date (mm/dd/yy), (E)xit: ${keys%.}"
[ "$(cursor)" == "29,0" ] || fail "cursor at $(cursor) after Ctrl-L, expected 29,0"
tm send-keys -t 0 C-u E Enter
wait_for_menu
# At the menu Ctrl-L is one more key that brings the menu back.
tm send-keys -t 0 C-l
settle
expect_screen "Ctrl-L at the menu" "${menu_rows[@]}" "Input Number of Selection(1-4):"
[ "$(cursor)" == "32,8" ] || fail "cursor at $(cursor) after Ctrl-L at the menu"
[ "$(od -An -c "$work/TICK.PRN")" == "" ] || fail "TICK.PRN holds $(cat -A "$work/TICK.PRN") after refused dates"

# The window narrowed in the middle of a line: the line is drawn again at
# once at the new width, and every key after keeps the screen exact. tmux
# rewraps the rows and keeps the cursor's row, so the first row (empty)
# scrolls away.
tm send-keys -t 0 1
wait_for 'Date (mm/dd/yy)'
tm send-keys -t 0 '01/2'
settle
tm resize-window -t 0 -x 30 -y 24
settle
tm send-keys -t 0 '0/93'
settle
expect_screen "resized to 30 columns, then typed" "${menu_rows[@]:1}" "Input Number of Selection(1-4)" ": 1" \
  "Date (mm/dd/yy), (E)xit: 01/20" "/93"
[ "$(cursor)" == "3,10" ] || fail "cursor at $(cursor) at 30 columns, expected 3,10"
tm send-keys -t 0 BSpace BSpace BSpace BSpace BSpace
settle
expect_screen "resized to 30 columns, then five Backspaces" "${menu_rows[@]:1}" "Input Number of Selection(1-4)" \
  ": 1" "Date (mm/dd/yy), (E)xit: 01/"
[ "$(cursor)" == "28,9" ] || fail "cursor at $(cursor) after five Backspaces, expected 28,9"
tm send-keys -t 0 C-u E Enter
wait_for 'Input Number of Selection'
tm resize-window -t 0 -x 80 -y 24
settle

# Narrowed from 80 to 60 on a line of 130 characters, then Ctrl-U.
tm send-keys -t 0 1
wait_for 'Date (mm/dd/yy)'
tm send-keys -t 0 "$(printf 'x%.0s' $(seq 130))"
settle
tm resize-window -t 0 -x 60 -y 24
settle
expect_row 10 "Date (mm/dd/yy), (E)xit: $(printf 'x%.0s' $(seq 35))" "130 characters at 60 columns, first row"
expect_row 11 "$(printf 'x%.0s' $(seq 60))" "130 characters at 60 columns, second row"
expect_row 12 "$(printf 'x%.0s' $(seq 35))" "130 characters at 60 columns, last row"
[ "$(cursor)" == "35,11" ] || fail "cursor at $(cursor) on 130 characters at 60 columns, expected 35,11"
tm send-keys -t 0 C-u
settle
expect_screen "narrowed to 60 columns, then Ctrl-U" "${menu_rows[@]}" "Input Number of Selection(1-4): 1" \
  "Date (mm/dd/yy), (E)xit: "
[ "$(cursor)" == "25,9" ] || fail "cursor at $(cursor) after Ctrl-U, expected 25,9"
tm send-keys -t 0 E Enter
wait_for_menu
tm send-keys -t 0 4
wait_for_exit
expect_status "after the resizes" 52
expect_mode_restored "after the resizes"

# A terminal without cursor control (TERM=dumb, as in an editor's shell
# buffer): not one escape sequence in all the program writes, the
# terminal's own line editing, the same log as through a pipe; `1` and
# Enter sent together start the dialogue with no empty date after them.
start_dumb_session() {
  rm -f "$work"/TICK.PRN "$work"/start "$work"/written
  echo dumb > "$work/term"
  new_pane
  tm pipe-pane -t 0 -o "cat > '$work/written'"
  touch "$work/start"
  wait_for 'Input Number of Selection'
}
start_dumb_session
tm send-keys -t 0 x
settle
keys=$(printf '1\n'; echo .)
tm set-buffer -b keys "${keys%.}"
tm paste-buffer -r -b keys -t 0
wait_for 'Date (mm/dd/yy)'
tm send-keys -t 0 '01/02/90' Enter
wait_for 'Tick (ie'
tm send-keys -t 0 300 Enter
settle
tm send-keys -t 0 E Enter
settle
tm send-keys -t 0 4
wait_for_exit
settle
rm -f "$work/term"
expect_status "TERM=dumb" 52
expect_mode_restored "TERM=dumb"
grep -q "$(printf '\033')" "$work/written" && fail "an escape sequence written with TERM=dumb: $(cat -A "$work/written" | head -5)"
grep -q 'Error in' "$work/written" && fail "an error with TERM=dumb: $(screen)"
mkdir "$work/pipe"
(cd "$work/pipe" && printf 'x101/02/90\n300\nE\n4' | "$program" > /dev/null)
cmp -s "$work/TICK.PRN" "$work/pipe/TICK.PRN" ||
  fail "TERM=dumb: TICK.PRN holds $(cat -A "$work/TICK.PRN"), through a pipe $(cat -A "$work/pipe/TICK.PRN")"
[ "$(screen | grep -c 'Date (mm/dd/yy)')" == 2 ] || fail "TERM=dumb: not two date prompts: $(screen)"

# SIGTERM while a key is awaited.
start_session
kill -TERM "$(pgrep -f -x "$program" | head -1)"
wait_for_exit
expect_status "SIGTERM" 143
expect_mode_restored "SIGTERM"

# Ctrl-C while a key is awaited, and at the date prompt.
start_session
tm send-keys -t 0 C-c
wait_for_exit
expect_status "Ctrl-C at the menu" 130
expect_mode_restored "Ctrl-C at the menu"
start_session
tm send-keys -t 0 1
wait_for 'Date (mm/dd/yy)'
tm send-keys -t 0 C-c
wait_for_exit
expect_status "Ctrl-C in the dialogue" 130
expect_mode_restored "Ctrl-C in the dialogue"

# Ctrl-Z stops the program with the terminal restored; once continued, the
# raw mode is back and the screen is put back: the menu drawn again,
# or, in the dialogue, the prompt and the line typed so far on a fresh row.
stop_and_continue() {
  tm send-keys -t 0 C-z
  for _ in $(seq 100); do [ -s "$work/stty.stopped" ] && break; sleep 0.05; done
  if [ -s "$work/stty.stopped" ]; then
    cmp -s "$work/stty.before" "$work/stty.stopped" || fail "terminal mode not restored while stopped ($1)"
  else
    fail "Ctrl-Z did not stop the program ($1)"
  fi
  tm send-keys -t 0 -R; tm clear-history -t 0
  touch "$work/go"
  settle
}
start_session
stop_and_continue "at the menu"
expect_menu "menu after Ctrl-Z and fg" ""
[ "$(cursor)" == "32,8" ] || fail "cursor at $(cursor) after Ctrl-Z and fg at the menu"
tm send-keys -t 0 4
wait_for_exit
expect_status "4 after Ctrl-Z and fg" 52
expect_mode_restored "after Ctrl-Z at the menu"

start_session
tm send-keys -t 0 1
wait_for 'Date (mm/dd/yy)'
tm send-keys -t 0 '01/0'
sleep 0.2
stop_and_continue "in the dialogue"
last=$(screen | grep -n . | tail -1)
[ "${last#*:}" == "Date (mm/dd/yy), (E)xit: 01/0" ] || fail "after Ctrl-Z and fg the last row is '${last#*:}'"
[ "$(cursor)" == "29,$((${last%%:*} - 1))" ] || fail "cursor at $(cursor) after Ctrl-Z and fg in the dialogue"
tm send-keys -t 0 '2/90' Enter 7 Enter E Enter
wait_for_menu
tm send-keys -t 0 4
wait_for_exit
expect_status "the dialogue after Ctrl-Z and fg" 52
expect_mode_restored "after Ctrl-Z in the dialogue"
grep -q "01/02/90   7" "$work/TICK.PRN" || fail "the line typed across the stop is lost: $(cat -A "$work/TICK.PRN")"

# A fault ends the program as it would, with the terminal given back.
for signal in SEGV BUS FPE ILL ABRT; do
  start_session
  kill -"$signal" "$(pgrep -f -x "$program" | head -1)"
  wait_for_exit
  expect_status "SIG$signal" $((128 + $(kill -l $signal)))
  expect_mode_restored "SIG$signal"
done

# The terminal hangs up in the middle of the dialogue: the program ends at
# once and keeps the record it accepted.
start_session
pid=$(pgrep -f -x "$program" | head -1)
tm send-keys -t 0 1
wait_for 'Date (mm/dd/yy)'
tm send-keys -t 0 '02/03/93' Enter
wait_for 'Tick (ie'
tm send-keys -t 0 -- '-45' Enter
settle
tm kill-server
for _ in $(seq 40); do kill -0 "$pid" 2> /dev/null || break; sleep 0.05; done
kill -0 "$pid" 2> /dev/null && { fail "program still running after hang-up"; kill -9 "$pid"; }
grep -q -- "02/03/93   -45" "$work/TICK.PRN" || fail "record lost in the hang-up: $(cat -A "$work/TICK.PRN")"

report "terminal tests"
