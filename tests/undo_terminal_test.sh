#!/usr/bin/env bash
# zephalon undo on a real terminal (a tmux pane): the record and the
# question on the screen, the key echoed where it is read, the row ended,
# and the terminal's mode the same after the program, however it ends.
set -u
program=$(realpath "$1")
. "$(dirname "$0")/needs.sh"
needs tmux stty
. "$(dirname "$0")/tmux_screen.sh"

cat > "$work/wrap.sh" << WRAP
trap true INT QUIT
[ -e term ] && export TERM=\$(cat term)
stty -g > stty.before
'$program' undo
echo \$? > status
stty -g > stty.after
sleep 600
WRAP
printf '01/01/93   300\r\n01/02/93   -5\r\n' > "$work/log"

# Starts undo in a fresh pane, types $2 (tmux send-keys words) at its
# question and checks the three rows, the status and the mode.
session() {
  local what=$1 keys=$2 echoed=$3 said=$4 status=$5
  cp "$work/log" "$work/TICK.PRN"
  new_pane
  wait_for 'Remove it? (y/N)' || return
  [ "$(cursor)" == "17,1" ] || fail "$what: the cursor is not after the question"
  tm send-keys -t 0 $keys
  for _ in $(seq 200); do [ -s "$work/stty.after" ] && break; sleep 0.05; done
  [ "$(row 1)" == "Last record, line 2: 01/02/93   -5" ] || fail "$what: row 1 is '$(row 1)'"
  [ "$(row 2)" == "$(printf '%s' "Remove it? (y/N) $echoed" | sed 's/ *$//')" ] || fail "$what: row 2 is '$(row 2)'"
  [ "$(row 3)" == "$said" ] || fail "$what: row 3 is '$(row 3)'"
  [ "$(cat "$work/status" 2> /dev/null)" == "$status" ] || fail "$what: status '$(cat "$work/status" 2> /dev/null)'"
  cmp -s "$work/stty.before" "$work/stty.after" || fail "$what: the terminal's mode changed"
}

session "y" "y" "y" "Removed: 01/02/93   -5" 0
cmp -s "$work/TICK.PRN" <(printf '01/01/93   300\r\n') || fail "y: the last record not removed"
session "Y" "Y" "Y" "Removed: 01/02/93   -5" 0
session "n" "n" "n" "Nothing removed." 0
cmp -s "$work/TICK.PRN" "$work/log" || fail "n: the log changed"
session "Enter" "Enter" "" "Nothing removed." 0
session "a cursor key" "Up" "" "Nothing removed." 0
cmp -s "$work/TICK.PRN" "$work/log" || fail "a cursor key: the log changed"
# A terminal without cursor control (an editor's shell buffer): the same
# rows, and the mode as found.
echo dumb > "$work/term"
session "TERM=dumb, y" "y" "y" "Removed: 01/02/93   -5" 0
rm "$work/term"
# Interrupted at the question: nothing removed, the row ended.
session "Ctrl-C" "C-c" "" "" 130
cmp -s "$work/TICK.PRN" "$work/log" || fail "Ctrl-C: the log changed"

echo "$failures failures"
[ $failures -eq 0 ]
