#!/usr/bin/env bash
# The Windows program alone in a console of its own (wine's, in a tmux
# pane), as a double-click or a shortcut starts it: a failure of the menu
# leaves its message until a key is pressed ("Press any key to close this
# window."), and a key typed before it does not close the window unseen.
# With a parent on the console (cmd), or a command given, it ends at once;
# Ctrl-C ends the wait.
#
#   wine_window_test.sh WINE_RUN PROGRAM.exe
set -u
runner=$(realpath "$1")
program=$(realpath "$2")
. "$(dirname "$0")/needs.sh"
needs tmux wine
work=$(mktemp -d)
failures=0
servers=()
trap 'for server in "${servers[@]}"; do tmux -L "$server" kill-server 2> /dev/null; done; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
press='Press any key to close this window.'

# Starts `zephalon.exe ARGS...` (through `cmd /c` for a first word "cmd")
# in a pane and a folder of its own, $work/NAME; its status goes to
# $work/NAME/status.
start() {
  local name=$1
  shift
  mkdir -p "$work/$name"
  {
    echo 'export LC_ALL=C.UTF-8'
    if [ "${1:-}" == cmd ]; then
      shift
      printf '%q ' "$runner" cmd /c "Z:${program//\//\\}" "$@"
    else
      printf '%q ' "$runner" "$program" "$@"
    fi
    echo
    echo 'echo $? > status'
    echo 'sleep 600'
  } > "$work/$name/wrap.sh"
  servers+=("zephalon-window-$$-$name")
  tmux -L "zephalon-window-$$-$name" -f /dev/null new-session -d -x 80 -y 24 -c "$work/$name" "bash wrap.sh"
}
tm() { local name=$1; shift; tmux -L "zephalon-window-$$-$name" -f /dev/null "$@"; }
screen() { tm "$1" capture-pane -p -t 0 | sed 's/ *$//'; }
wait_for() {
  for _ in $(seq 1200); do
    screen "$1" | grep -qF -- "$2" && return 0
    sleep 0.1
  done
  fail "$1: waited in vain for '$2'"; screen "$1"; return 1
}
wait_for_status() {
  for _ in $(seq 1200); do
    [ -s "$work/$1/status" ] && return 0
    sleep 0.1
  done
  fail "$1: did not end"; screen "$1"; return 1
}

# All at once: wine's first start is slow.
start alone               # choice 3 without a report
start folder -C missing   # a folder that cannot be entered
start parent cmd          # under cmd: not alone in the console
start command print       # a command: never waits
start interrupt           # Ctrl-C ends the wait
for name in alone parent interrupt; do
  wait_for $name 'Input Number of Selection' && tm $name send-keys -t 0 3 x y
done

# Alone: the message, then the wait; the keys typed with the 3 were dropped.
if wait_for alone "$press"; then
  sleep 1
  [ -e "$work/alone/status" ] && fail "alone: ended without a key"
  screen alone | grep -qxF "Input Number of Selection(1-4): 3Can't open OUTPUT file." || fail "alone: the message is gone"
  tm alone send-keys -t 0 Enter
  wait_for_status alone && { [ "$(cat "$work/alone/status")" == 1 ] || fail "alone: status $(cat "$work/alone/status")"; }
fi
if wait_for folder "$press"; then
  screen folder | grep -qF "zephalon: cannot enter missing: " || fail "folder: the message is gone"
  tm folder send-keys -t 0 q
  wait_for_status folder && { [ "$(cat "$work/folder/status")" == 2 ] || fail "folder: status $(cat "$work/folder/status")"; }
fi
# Ctrl-C ends the wait as it ends the program (C000013Ah, whose low byte
# the shell sees).
if wait_for interrupt "$press"; then
  tm interrupt send-keys -t 0 C-c
  wait_for_status interrupt && { [ "$(cat "$work/interrupt/status")" == 58 ] || fail "interrupt: status $(cat "$work/interrupt/status")"; }
fi
for name in parent command; do
  wait_for_status $name || continue
  [ "$(cat "$work/$name/status")" != 0 ] || fail "$name: status 0"
  screen $name | grep -qF "$press" && fail "$name: waited for a key"
done

echo "$failures failures"
[ $failures -eq 0 ]
