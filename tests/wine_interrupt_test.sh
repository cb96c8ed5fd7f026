#!/usr/bin/env bash
# Ctrl-C into long evaluations of the Windows program in wine's consoles
# (tmux panes), sent by console_driver.exe (GenerateConsoleCtrlEvent) at
# moments spread over the evaluation. (Ctrl-Break, closing the window,
# logoff and shutdown reach the same handler; wine's consoles cannot send
# them.) Windows runs the console's handler on a
# thread of its own while the main thread goes on writing: the handler must
# not cut SPRDSHT.FIL back while a write of the series is under way, nor let
# one land after it. After each, SPRDSHT.FIL must be its old bytes or those
# plus one whole series, never part of one, OUTPUT the earlier report or the
# whole new one, neither a journal nor OUTPUT.TMP left, and the cursor at
# the start of a row (the row ended after the menu key's echo); enough of the
# Ctrl-Cs must have come while the series was being added (OUTPUT.TMP seen
# part made, the series not added), or the test shows nothing.
#
#   wine_interrupt_test.sh WINE_RUN PROGRAM.exe CONSOLE_DRIVER.exe [RUNS]
set -u
runner=$(realpath "$1")
program=$(realpath "$2")
driver=$(realpath "$3")
runs=${4:-16}
. "$(dirname "$0")/needs.sh"
needs tmux wine awk
work=$(mktemp -d)
servers=()
trap 'for server in "${servers[@]}"; do tmux -L "$server" kill-server 2>/dev/null; done; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

program_windows="Z:${program//\//\\}"
menu_prompt='Input Number of Selection(1-4):'

# A log long enough for the evaluation to take a while, and 4,000 bytes of
# an older series.
awk 'BEGIN { srand(18); for (i = 0; i < 2000000; i++) printf "%02d/%02d/93   %d\r\n", i % 12 + 1, i % 28 + 1, int(rand() * 1001) - 500 }' \
  > "$work/TICK.PRN"
for i in $(seq 500); do printf '0.%04d\r\n' $((i * 37 % 10000)); done > "$work/old.SPRDSHT.FIL"

fresh() {
  rm -rf "$1"; mkdir -p "$1"
  ln "$work/TICK.PRN" "$1/TICK.PRN"
  cp "$work/old.SPRDSHT.FIL" "$1/SPRDSHT.FIL"
  printf 'earlier report' > "$1/OUTPUT"
}

# One undisturbed evaluation, through a pipe: the whole series and report,
# and how long the report (and with it the series) takes to be written,
# from the report's first bytes to its last, by the size of OUTPUT.TMP, in
# which it is made, looked at as it grows.
now_ms() { echo $(($(date +%s%N) / 1000000)); }
fresh "$work/whole"
(cd "$work/whole" && printf 24 | exec "$runner" "$program" > /dev/null) &
reference=$!
samples=()
while kill -0 "$reference" 2> /dev/null; do
  samples+=("$(now_ms) $(stat -c %s "$work/whole/OUTPUT.TMP" 2> /dev/null || echo 0)")
  sleep 0.005
done
wait "$reference"
report_size=$(stat -c %s "$work/whole/OUTPUT")
cp "$work/whole/OUTPUT" "$work/whole.OUTPUT"
cmp -s "$work/old.SPRDSHT.FIL" "$work/whole/SPRDSHT.FIL" && fail "the evaluation added no series"
first=0 last=0
for sample in "${samples[@]}"; do
  set -- $sample
  [ "$2" -gt 0 ] && [ "$first" -eq 0 ] && first=$1
  [ "$2" -gt 0 ] && last=$1
done
took=$((last - first))
[ "$took" -gt 20 ] || took=20

# Each run in a pane and a directory of its own, four at a time.
# The runs past `runs` send Ctrl-C right after the menu's key, as its echo
# is written.
quick=8
delay_of() { [ "$1" -lt "$runs" ] && echo $((took * $1 / runs)) || echo 0; }
start_run() {
  local i=$1
  local dir="$work/run$i" delay
  delay=$(delay_of "$i")
  fresh "$dir"
  {
    printf '%q ' "$runner" "$driver" "run:$program_windows" "wait:$menu_prompt" key:2 "sleep:$delay" ctrl-c exit:0xC000013A
    echo '2> driver.log'
    echo 'echo $? > status'
  } > "$dir/wrap.sh"
  servers+=("zephalon-interrupt-$$-$i")
  tmux -L "zephalon-interrupt-$$-$i" -f /dev/null new-session -d -x 80 -y 24 -c "$dir" "bash wrap.sh"
}

# Waits for the runs to end, noting each one whose report was seen part
# made (in OUTPUT.TMP) while it ran.
declare -A seen_making
wait_for_runs() {
  local i
  for _ in $(seq 12000); do
    for i in "$@"; do
      [ -s "$work/run$i/OUTPUT.TMP" ] && seen_making[$i]=1
    done
    for i in "$@"; do
      [ -s "$work/run$i/status" ] || { sleep 0.01; continue 2; }
    done
    return 0
  done
}

old=0
whole=0
interrupted=0  # came while the report, and so the series, was being written
for ((first = 0; first < runs + quick; first += 4)); do
  batch=()
  for ((i = first; i < first + 4 && i < runs + quick; i++)); do start_run "$i"; batch+=("$i"); done
  wait_for_runs "${batch[@]}"
  for i in "${batch[@]}"; do
    dir="$work/run$i"
    what="run $i (Ctrl-C after $(delay_of "$i") ms of about $took)"
    status=$(cat "$dir/status" 2>/dev/null)
    [ "$status" == 0 ] || fail "$what: driver status '${status:-none}': $(cat "$dir/driver.log" 2>/dev/null)"
    if cmp -s "$dir/SPRDSHT.FIL" "$work/old.SPRDSHT.FIL"; then
      old=$((old + 1))
    elif cmp -s "$dir/SPRDSHT.FIL" "$work/whole/SPRDSHT.FIL"; then
      whole=$((whole + 1))
    else
      fail "$what: SPRDSHT.FIL holds part of a series: $(stat -c %s "$dir/SPRDSHT.FIL") bytes, of $(stat -c %s "$work/old.SPRDSHT.FIL") old and $(stat -c %s "$work/whole/SPRDSHT.FIL") whole"
    fi
    # The row is ended after every echo the program began: the shell's
    # prompt would start at column 0.
    column=$(tmux -L "zephalon-interrupt-$$-$i" display-message -p -t 0 '#{cursor_x}' 2> /dev/null)
    [ "${column:-0}" == 0 ] || fail "$what: the cursor left at column $column"
    [ -e "$dir/ZEPHALON.JNL" ] && fail "$what: the journal was left"
    [ -e "$dir/OUTPUT.TMP" ] && fail "$what: OUTPUT.TMP was left"
    if [ "$(cat "$dir/OUTPUT")" == "earlier report" ]; then
      [ -n "${seen_making[$i]:-}" ] && cmp -s "$dir/SPRDSHT.FIL" "$work/old.SPRDSHT.FIL" && interrupted=$((interrupted + 1))
    else
      cmp -s "$dir/OUTPUT" "$work/whole.OUTPUT" || fail "$what: OUTPUT is neither the earlier report nor the new one"
    fi
    tmux -L "zephalon-interrupt-$$-$i" kill-server 2>/dev/null
    rm -rf "$dir"  # each run's files are large
  done
done
[ "$interrupted" -gt 0 ] || fail "no Ctrl-C came while a series was being added"

echo "wine interrupt tests ($((runs + quick)) runs: $old old, $whole whole, $interrupted while the series was added): $([ "$failures" -eq 0 ] && echo passed || echo "$failures failed")"
[ "$failures" -eq 0 ]
