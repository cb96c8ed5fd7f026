# Reading a program's screen in a tmux pane, for the screen tests, which
# source this file. It makes `work`, the directory where the program runs
# and leaves its status and `stty -g` before and after (through the test's
# own `$work/wrap.sh`), and removes it at the end.

failures=0
work=$(mktemp -d)
sessions=0
socket="zephalon-screen-$$-0"
trap 'tmux -L "$socket" kill-server 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

tm() { tmux -L "$socket" -f /dev/null "$@"; }

# Starts `$work/wrap.sh` in a fresh 80x24 pane. Each session gets a tmux
# server of its own: a new session on the socket of a server that is still
# going away is taken down with it ("server exited unexpectedly").
new_pane() {
  tm kill-server 2>/dev/null
  sessions=$((sessions + 1))
  socket="${socket%-*}-$sessions"
  rm -f "$work"/stty.* "$work"/status "$work"/go
  tm new-session -d -x 80 -y 24 -c "$work" "bash wrap.sh"
}

# A fresh pane with no log, at the menu.
start_session() {
  rm -f "$work"/TICK.PRN
  new_pane
  wait_for 'Input Number of Selection'
}

screen() { tm capture-pane -p -N -t 0 | sed 's/ *$//'; }
row() { screen | sed -n "${1}p"; }
cursor() { tm display-message -p -t 0 '#{cursor_x},#{cursor_y}'; }

# Waits until the screen and the cursor stay the same for a while: the
# program has done what the keys asked (on a busy machine too).
settle() {
  local before after
  before=$(screen; cursor)
  for _ in $(seq 50); do
    sleep 0.2
    after=$(screen; cursor)
    [ "$after" == "$before" ] && return 0
    before=$after
  done
}

wait_for() {
  for _ in $(seq 200); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.05
  done
  fail "waited in vain for '$1'"; screen; return 1
}

# Waits for the menu alone on the screen, after a command.
wait_for_menu() {
  for _ in $(seq 200); do
    [ "$(row 9)" == "Input Number of Selection(1-4):" ] && [ -z "$(row 10)" ] && return 0
    sleep 0.05
  done
  fail "waited in vain for the menu"; screen; return 1
}

wait_for_exit() {
  for _ in $(seq 200); do
    [ -s "$work/status" ] && [ -s "$work/stty.after" ] && return 0
    sleep 0.05
  done
  fail "program did not end"; return 1
}

# Rows are compared without trailing blanks; the cursor checks show where
# the prompts end.
expect_row() {
  local got want; got=$(row "$1"); want=$(printf '%s' "$2" | sed 's/ *$//')
  [ "$got" == "$want" ] || fail "row $1 is '$got', expected '$2' ($3)"
}

# The menu's nine rows, with `$2` echoed after the prompt.
expect_menu() {
  expect_row 1 "" "$1"
  expect_row 2 "V1.0              ZEPHALON" "$1"
  expect_row 3 "" "$1"
  expect_row 4 "1) Update Data" "$1"
  expect_row 5 "2) Show Evaluation" "$1"
  expect_row 6 "3) Print Output" "$1"
  expect_row 7 "4) Exit" "$1"
  expect_row 8 "" "$1"
  expect_row 9 "Input Number of Selection(1-4): $2" "$1"
}

expect_status() {
  local got; got=$(cat "$work/status")
  [ "$got" == "$2" ] || fail "exit status $got, expected $2 ($1)"
}

expect_mode_restored() {
  cmp -s "$work/stty.before" "$work/stty.after" || fail "terminal mode changed ($1)"
}

# At the first menu: a key other than a digit brings the menu back with no
# Enter, F5 (an escape sequence) is one key and never the 1 inside it, and
# 1 starts the dialogue on the row below the echoed 1.
expect_keys_at_the_menu() {
  tm send-keys -t 0 x
  settle
  expect_menu "after x, with no Enter" ""
  [ "$(cursor)" == "32,8" ] || fail "cursor at $(cursor) after x"
  tm send-keys -t 0 F5
  settle
  expect_menu "after F5" ""
  screen | grep -q 'Date' && fail "F5 ran choice 1"
  tm send-keys -t 0 1
  wait_for 'Date (mm/dd/yy)'
  expect_row 9 "Input Number of Selection(1-4): 1" "echo of 1"
  expect_row 10 "Date (mm/dd/yy), (E)xit: " "date prompt on the row below"
  [ "$(cursor)" == "25,9" ] || fail "cursor at $(cursor) after the date prompt"
}

# Ends the test with the closing line CTest's readers count.
report() {
  if [ "$failures" -eq 0 ]; then echo "$1: 1 passed, 0 failed"; exit 0; fi
  echo "$1: 0 passed, $failures failed"
  exit 1
}
