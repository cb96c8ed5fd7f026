#!/usr/bin/env bash
# The Windows program under a Windows parent, in wine's consoles (tmux
# panes): console_driver.exe starts it, types key events into the console,
# reads the screen, and checks that every exit path (status 52, status 1,
# Ctrl-C, a kill from outside) gives the console back its input mode, its
# output mode and its code pages as it found them. Each session runs in a
# pane and a directory of its own, all at once.
#
#   wine_console_test.sh WINE_RUN PROGRAM.exe CONSOLE_DRIVER.exe
set -u
runner=$(realpath "$1")
program=$(realpath "$2")
driver=$(realpath "$3")
. "$(dirname "$0")/needs.sh"
needs tmux wine
. "$(dirname "$0")/tmux_screen.sh"
servers=()
trap 'for server in "${servers[@]}"; do tmux -L "$server" kill-server 2>/dev/null; done; rm -rf "$work"' EXIT

# The program as wine's Windows side names it (wine's Z: is /).
program_windows="Z:${program//\//\\}"
menu_prompt='Input Number of Selection(1-4):'
date_prompt='Date (mm/dd/yy), (E)xit:'

# Starts the driver with the steps after NAME, in $work/NAME.
start_driver() {
  local name=$1
  shift
  mkdir -p "$work/$name"
  {
    echo 'export LC_ALL=C.UTF-8'
    printf '%q ' "$runner" "$driver" "$@"
    echo '2> driver.log'
    echo 'echo $? > status'
  } > "$work/$name/wrap.sh"
  servers+=("zephalon-console-$$-$name")
  tmux -L "zephalon-console-$$-$name" -f /dev/null new-session -d -x 80 -y 24 -c "$work/$name" "bash wrap.sh"
}

# Waits, at most 240 seconds in all, for the drivers of the sessions named.
wait_for_drivers() {
  local session
  for _ in $(seq 2400); do
    for session in "$@"; do
      [ -s "$work/$session/status" ] || { sleep 0.1; continue 2; }
    done
    return 0
  done
}

# Fails with the report of session NAME's driver unless it passed.
expect_driver_passed() {
  local status; status=$(cat "$work/$1/status" 2>/dev/null)
  [ "$status" == "0" ] || fail "$1: driver status '${status:-none}': $(cat "$work/$1/driver.log" 2>/dev/null)"
}

expect_log() {
  local got; got=$(od -An -c "$work/$1/TICK.PRN" 2>/dev/null | tr -s ' ')
  [ "$got" == "$(printf '%s' "$2" | od -An -c | tr -s ' ')" ] || fail "$1: TICK.PRN holds '$got'"
}

# The editing keys as key events, with virtual-terminal input left on by the
# parent: while the program runs the console gives keys as events and its
# code pages are untouched; F5 at the menu is no 1 (the 1 typed after it
# starts the dialogue and is not typed into the date); Home, End, Left,
# Delete, a repeat count and Ctrl-Z on an empty date. The program's Ctrl-Z
# ends the dialogue, 4 ends the program, whose exit path ends the row.
start_driver keys mode:+200 "run:$program_windows" "wait:$menu_prompt" input-mode:-206 input-mode:+9 code-pages \
  key:f5 key:1 "row:9=$menu_prompt 1" "row:10=$date_prompt" \
  type:1/02/90y key:home type:0 key:end key:left key:delete "row:10=$date_prompt 01/02/90" key:enter \
  type:3 'key:0*2' 'row:11=Tick (ie; 300 or -300): 300' key:enter "row:13=$date_prompt" \
  key:ctrl-z "row:9=$menu_prompt" key:4 exit:52 cursor:0,9

# Status 1 after a message that ends its row: nothing is added.
start_driver status-1 "run:$program_windows" "wait:$menu_prompt" key:3 \
  "row:9=$menu_prompt 3Can't open OUTPUT file." exit:1 cursor:0,9

# Ctrl-C at a date prompt: Windows' status for it, the record kept, the row
# ended.
start_driver ctrl-c "run:$program_windows" "wait:$menu_prompt" key:1 "row:10=$date_prompt" \
  type:02/03/93 key:enter type:-45 key:enter "row:13=$date_prompt" ctrl-c exit:0xC000013A cursor:0,13

# Killed from outside, the program cannot give the modes back, but it never
# changed the code pages.
start_driver killed "run:$program_windows" "wait:$menu_prompt" kill

# The screen buffer made narrower in the middle of a date: the line read
# goes on, and the next line wraps at the new width.
start_driver resize "run:$program_windows" "wait:$menu_prompt" key:1 "row:10=$date_prompt" type:01/0 width:60 \
  type:3/93 key:enter 'wait:Tick (ie; 300 or -300):' type:250 key:enter "row:13=$date_prompt" \
  type:0123456789012345678901234567890123456789 "row:13=$date_prompt 01234567890123456789012345678901234" \
  row:14=56789 key:ctrl-u key:ctrl-z "row:9=$menu_prompt" key:4 exit:52

# An argument beyond ASCII reaches the message whole, on a console through
# the wide-character calls.
start_driver argument "run:$program_windows café" "row:1=zephalon: unknown command 'café'" \
  "row:2=Try 'zephalon --help'." exit:2 cursor:0,2

# undo at the console: the record and its question, the key read as a key
# event and echoed, the row ended; y removes the record, n leaves it.
for session in undo-y undo-n; do
  mkdir -p "$work/$session"
  printf '01/01/93   300\r\n01/02/93   -5\r\n' > "$work/$session/TICK.PRN"
done
undo_question=(wait:'Remove it? (y/N)' "row:1=Last record, line 2: 01/02/93   -5" cursor:17,1)
start_driver undo-y "run:$program_windows undo" "${undo_question[@]}" key:y "row:2=Remove it? (y/N) y" \
  "row:3=Removed: 01/02/93   -5" exit:0 cursor:0,3
start_driver undo-n "run:$program_windows undo" "${undo_question[@]}" key:n "row:2=Remove it? (y/N) n" \
  "row:3=Nothing removed." exit:0 cursor:0,3

drivers=(keys status-1 ctrl-c killed resize argument undo-y undo-n)
wait_for_drivers "${drivers[@]}"
for session in "${drivers[@]}"; do
  expect_driver_passed "$session"
done
expect_log keys $'01/02/90   300\r\n'
expect_log ctrl-c $'02/03/93   -45\r\n'
expect_log resize $'01/03/93   250\r\n'
[ -e "$work/status-1/OUTPUT" ] && fail "status-1: OUTPUT made"
expect_log undo-y $'01/01/93   300\r\n'
expect_log undo-n $'01/01/93   300\r\n01/02/93   -5\r\n'

report "wine console tests"
