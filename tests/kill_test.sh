#!/usr/bin/env bash
# A long evaluation (1,000,000 records) killed by SIGKILL at many moments:
# spread over its whole run by time, and at writes spread over all its
# writes (strace). After each kill, the next start of the program repairs
# SPRDSHT.FIL from the journal: the menu's start leaves the old bytes or the
# old bytes plus one whole series, an evaluation adds one whole series to
# that; never part of one. A command that only reads (check) rolls the
# journal back first, as every command does. Last, the order in which the
# evaluation makes its steps durable, on which a power cut relies: the
# journal and the folder synced before the first byte of the series, the
# series synced before the journal goes (a journal that a power cut brings
# back takes off no more than the series). The lines the journal gains for
# the series' later writes are not synced: what follows its last line is
# the series'.
set -u
. "$(dirname "$0")/needs.sh"
needs strace
program=$(realpath "$1")
kills=${2:-50}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
checks=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

python3 - "$work/TICK.PRN" <<'LOG'
import random, sys
random.seed(17)
with open(sys.argv[1], "w", newline="") as log:
    for i in range(1000000):
        log.write("%02d/%02d/93   %d\r\n" % (i % 12 + 1, i % 28 + 1, random.randint(-500, 500)))
LOG
printf '1.0000\r\n0.3330\r\n' > "$work/old.SPRDSHT.FIL"
printf 24 > "$work/keys"

run_dir="$work/run"
fresh() {
  rm -rf "$run_dir"; mkdir "$run_dir"
  ln "$work/TICK.PRN" "$run_dir/TICK.PRN"
  cp "$work/old.SPRDSHT.FIL" "$run_dir/SPRDSHT.FIL"
}

# One undisturbed evaluation: the series it adds, and how long it takes.
fresh
start=$(date +%s%N)
(cd "$run_dir" && printf 24 | "$program" > /dev/null)
took=$(( ($(date +%s%N) - start) / 1000 ))  # microseconds
old_size=$(stat -c %s "$work/old.SPRDSHT.FIL")
tail -c +$((old_size + 1)) "$run_dir/SPRDSHT.FIL" > "$work/series"
[ -s "$work/series" ] || fail "the evaluation added no series"
cat "$work/old.SPRDSHT.FIL" "$work/series" > "$work/once"
cat "$work/once" "$work/series" > "$work/twice"

# What the next start leaves after a kill: $1 is "menu" (start and end at
# once) or "evaluation" (one more evaluation).
next_start_leaves_whole() {
  local what=$1 next=$2
  if [ "$next" == menu ]; then
    (cd "$run_dir" && printf 4 | "$program" > /dev/null)
    cmp -s "$run_dir/SPRDSHT.FIL" "$work/old.SPRDSHT.FIL" || cmp -s "$run_dir/SPRDSHT.FIL" "$work/once" ||
      fail "$what, then the menu's start: SPRDSHT.FIL is $(stat -c %s "$run_dir/SPRDSHT.FIL") bytes, ends $(tail -c 12 "$run_dir/SPRDSHT.FIL" | od -An -c | tr -s ' ')"
  else
    (cd "$run_dir" && printf 24 | "$program" > /dev/null)
    cmp -s "$run_dir/SPRDSHT.FIL" "$work/once" || cmp -s "$run_dir/SPRDSHT.FIL" "$work/twice" ||
      fail "$what, then an evaluation: SPRDSHT.FIL is $(stat -c %s "$run_dir/SPRDSHT.FIL") bytes"
  fi
  [ ! -e "$run_dir/ZEPHALON.JNL" ] || fail "$what: the journal is still there after the next start"
  checks=$((checks + 1))
}

# How many kills came while a series was being added (a journal was left):
# the moments must reach into the series, or the test shows nothing.
repairs=0
count_journal() { [ -e "$run_dir/ZEPHALON.JNL" ] && repairs=$((repairs + 1)); }

# A reader subcommand rolls a journal back as every command does: the
# series cut off goes, the rest stays.
readers_roll_back() {
  local what=$1
  (cd "$run_dir" && "$program" check > /dev/null 2>&1)
  [ ! -e "$run_dir/ZEPHALON.JNL" ] || fail "$what: check left the journal"
  cmp -s "$run_dir/SPRDSHT.FIL" "$work/old.SPRDSHT.FIL" || cmp -s "$run_dir/SPRDSHT.FIL" "$work/once" ||
    fail "$what, then check: SPRDSHT.FIL is $(stat -c %s "$run_dir/SPRDSHT.FIL") bytes"
  checks=$((checks + 1))
}

# Kills at moments spread over the whole evaluation.
for ((i = 0; i < kills; i++)); do
  fresh
  delay=$(( took * i / kills ))
  {
    (cd "$run_dir" && exec "$program" < "$work/keys" > /dev/null) &
    pid=$!
    sleep "$(printf '%d.%06d' $((delay / 1000000)) $((delay % 1000000)))"
    kill -KILL "$pid"
    wait "$pid"
  } 2> /dev/null
  what="kill after $((delay / 1000)) ms of $((took / 1000))"
  count_journal
  [ $((i % 10)) -eq 5 ] && readers_roll_back "$what"
  next_start_leaves_whole "$what" "$([ $((i % 2)) -eq 0 ] && echo menu || echo evaluation)"
done

# Kills at writes spread over all of them.
fresh
(cd "$run_dir" && strace -o "$work/trace" -e trace=write "$program" < "$work/keys" > /dev/null)
writes=$(grep -c '^write(' "$work/trace")
step=$(( writes / 20 > 0 ? writes / 20 : 1 ))
for ((n = 1; n <= writes; n += step)); do
  fresh
  { (cd "$run_dir" && strace -o /dev/null -e trace=write -e inject=write:signal=KILL:when=$n "$program" < "$work/keys" > /dev/null); } 2> /dev/null
  count_journal
  next_start_leaves_whole "kill at write $n of $writes" "$([ $((n % 2)) -eq 0 ] && echo menu || echo evaluation)"
done

# The order of the durable steps of one evaluation.
fresh
(cd "$run_dir" && strace -y -o "$work/trace" -e trace=write,fsync,unlink,rename "$program" < "$work/keys" > /dev/null)
order=$(awk -F'[<>]' '
  /^write\(/ && $2 ~ /\/ZEPHALON.JNL$/ { if (!journal++) print "journal written" }
  /^fsync\(/ && $2 ~ /\/ZEPHALON.JNL$/ { print "journal synced" }
  /^fsync\(/ && $2 ~ /\/run$/ { print "folder synced" }
  /^write\(/ && $2 ~ /\/SPRDSHT.FIL$/ { if (!seen++) print "series written" }
  /^fsync\(/ && $2 ~ /\/SPRDSHT.FIL$/ { print "series synced" }
  /^unlink\("ZEPHALON.JNL"/ { print "journal removed" }' "$work/trace" | tr '\n' ',')
expected="journal written,journal synced,folder synced,series written,series synced,journal removed,"
checks=$((checks + 1))
[ "$order" == "$expected" ] || fail "durable steps in the order '$order', expected '$expected'"

checks=$((checks + 1))
[ "$repairs" -gt 0 ] || fail "no kill came while a series was being added"

echo "kill tests ($kills moments, $writes writes, $repairs kills in a series, $checks checks): $((checks - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
