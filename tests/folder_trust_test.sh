#!/usr/bin/env bash
# A folder another user may write harms nothing outside it: that user's
# links among the program's names are never followed (a link is followed
# only when the user running the program made it, or, for a user other than
# root, the folder's owner), and that user's ZEPHALON.JNL is never rolled
# back (removed where it can be, else writers are refused and readers read
# the log as it is). The users are plain numbers, taken on through setpriv
# as root; elsewhere the test is skipped, loudly.
set -u
. "$(dirname "$0")/needs.sh"
needs setpriv
work=$(realpath "$(mktemp -d)")
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
cp "$(realpath "$1")" "$work/zephalon"
program=$work/zephalon
failures=0
checks=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
if [ "$(id -u)" -ne 0 ] || ! setpriv --reuid=2101 --regid=2101 --clear-groups true 2> /dev/null; then
  echo "SKIPPED: the users of this test are taken on as root, through setpriv"
  [ "${ZEPHALON_REQUIRE_TOOLS:-}" != 1 ] || { echo "FAIL: ZEPHALON_REQUIRE_TOOLS=1: nothing may be skipped"; exit 1; }
  exit 77
fi
user=2101   # the folder's user
other=2102  # another user who may write the folder

# `as UID COMMAND...` runs COMMAND as UID (root: 0), in the folder $run.
as() {
  local who=$1
  shift
  if [ "$who" -eq 0 ]; then
    (cd "$run" && "$@")
  else
    (cd "$run" && setpriv --reuid="$who" --regid="$who" --clear-groups "$@")
  fi
}
# `expect WHAT STATUS SAID as UID zephalon ARGS...`: the status and the
# first line of standard error.
expect() {
  local what=$1 status=$2 said=$3
  shift 3
  local err got
  err=$("$@" 2>&1 > /dev/null < /dev/null)
  got=$?
  checks=$((checks + 1))
  [ "$got" -eq "$status" ] || fail "$what: status $got, not $status ($err)"
  [ "$(head -1 <<< "$err")" == "$said" ] || fail "$what: said '$(head -1 <<< "$err")', not '$said'"
}

log() { for i in $(seq 1 30); do printf '01/%02d/93   %d\r\n' "$i" $((100 + i * 37 % 200)); done; }
# The user's own data outside the folder, private.
victim=$work/victim
mkdir "$victim" && chown $user:$user "$victim" && chmod 700 "$victim"
printf 'my private notes\r\n' > "$victim/notes.txt"
printf 'my report\r\n' > "$victim/report.txt"
printf 'stale\r\n' > "$victim/OUTPUT.TMP"
chown $user:$user "$victim"/* && chmod 600 "$victim"/*
snapshot_victim() { (cd "$victim" && ls -la --time-style=+ . && md5sum ./*); }

# A folder of the user's that others may write (no sticky bit).
run=$work/run
scene() {
  rm -rf "$run" && mkdir "$run" && chown "$1" "$run" && chmod "$2" "$run"
}

# The other user's links to the user's files: not followed by any command,
# for reading or for writing, whoever runs it; nothing is made where a link
# to nothing points, and nothing is touched where the links lead.
for runner in $user 0; do
  scene $user 777
  log > "$run/TICK.PRN" && chown $user "$run/TICK.PRN"
  before=$(snapshot_victim)
  for link in OUTPUT CHART.SVG TICKS.CSV; do as $other ln -s ../victim/report.txt $link; done
  as $other ln -s ../victim/new.fil SPRDSHT.FIL
  as $other ln -s ../victim/report.txt PRN
  owner="uid $other"
  expect "$runner: evaluate through the other's OUTPUT" 1 \
    "zephalon: SPRDSHT.FIL is a link another user made ($owner), to ../victim/new.fil: not followed" \
    as $runner "$program" evaluate
  rm "$run/SPRDSHT.FIL"
  expect "$runner: evaluate through the other's OUTPUT" 1 \
    "zephalon: OUTPUT is a link another user made ($owner), to ../victim/report.txt: not followed" \
    as $runner "$program" evaluate
  expect "$runner: chart through the other's CHART.SVG" 1 \
    "zephalon: CHART.SVG is a link another user made ($owner), to ../victim/report.txt: not followed" \
    as $runner "$program" chart
  expect "$runner: export through the other's TICKS.CSV" 1 \
    "zephalon: TICKS.CSV is a link another user made ($owner), to ../victim/report.txt: not followed" \
    as $runner "$program" export
  rm "$run/OUTPUT" && printf '   Date        Tick   Indicator\r\n' > "$run/OUTPUT" && chown $user "$run/OUTPUT"
  expect "$runner: print through the other's PRN" 1 \
    "zephalon: PRN is a link another user made ($owner), to ../victim/report.txt: not followed" \
    as $runner "$program" print
  [ "$(snapshot_victim)" == "$before" ] || fail "$runner: a file outside the folder changed"
  [ ! -e "$victim/new.fil" ] || fail "$runner: a file was made where the other's link pointed"

  # The other's link for the log itself, and the other's journal for it,
  # made to empty the user's file: the journal goes, the log is not read.
  scene $user 777
  as $other ln -s ../victim/notes.txt TICK.PRN
  printf 'ZEPHALON JOURNAL 3\r\nWRITER POSIX 1\r\nTICK.PRN 0 -\r\nFILE 1 2\r\nTAIL 00000000\r\nCRC32 00000000\r\n' > "$run/ZEPHALON.JNL"
  chown $other "$run/ZEPHALON.JNL"
  for command in show check; do
    [ -e "$run/ZEPHALON.JNL" ] || { cp "$work/journal" "$run/ZEPHALON.JNL" && chown $other "$run/ZEPHALON.JNL"; }
    cp "$run/ZEPHALON.JNL" "$work/journal"
    expect "$runner: $command, the other's journal and link for the log" 2 \
      "zephalon: ZEPHALON.JNL is another user's ($owner): removed, nothing cut" as $runner "$program" $command
    [ ! -e "$run/ZEPHALON.JNL" ] || fail "$runner: $command left the other's journal"
  done
  as $runner "$program" <<< 4 > /dev/null 2>&1
  expect "$runner: show, the other's link for the log" 2 \
    "zephalon: TICK.PRN is a link another user made ($owner), to ../victim/notes.txt: not followed" \
    as $runner "$program" show
  [ "$(snapshot_victim)" == "$before" ] || fail "$runner: the other's journal changed a file outside the folder"
done

# A folder everyone may write, sticky (as /tmp): the other's journal cannot
# be removed by the user. Writers are refused, saying what it is and who may
# remove it; readers read the log as it is. Root may remove it.
scene 0 1777
log > "$run/TICK.PRN" && chown $user "$run/TICK.PRN"
printf 'not mine\r\n' > "$run/ZEPHALON.JNL" && chown $other "$run/ZEPHALON.JNL" && chmod 644 "$run/ZEPHALON.JNL"
stays="zephalon: ZEPHALON.JNL is another user's (uid $other) and cannot be removed (Operation not permitted): its owner (uid $other) or the folder's owner (root) may remove it"
for command in evaluate "add 02/01/94 5"; do
  # shellcheck disable=SC2086
  expect "a sticky folder: $command" 1 "$stays; nothing written" as $user "$program" $command
done
expect "a sticky folder: check" 0 "$stays; reading TICK.PRN as it is" as $user "$program" check
[ "$(cat "$run/ZEPHALON.JNL")" == $'not mine\r' ] || fail "a sticky folder: the other's journal changed"
cmp -s "$run/TICK.PRN" <(log) || fail "a sticky folder: the log changed"
expect "a sticky folder: root's check" 0 "zephalon: ZEPHALON.JNL is another user's (uid $other): removed, nothing cut" \
  as 0 "$program" check

# The folder's owner's links are followed for another user, not for root,
# who trusts only its own; a link the user follows to one the other made
# elsewhere is refused at that link.
scene $other 777
as $other mkdir data
log > "$run/data/log" && chown $other "$run/data/log" && chmod 644 "$run/data/log"
as $other ln -s data/log TICK.PRN
expect "the folder's owner's link, for the user" 0 "" as $user "$program" check
expect "the folder's owner's link, for root" 2 \
  "zephalon: TICK.PRN is a link another user made (uid $other), to data/log: not followed" as 0 "$program" check
scene $user 755
shared=$work/shared
rm -rf "$shared" && mkdir "$shared" && chmod 1777 "$shared"
(cd "$shared" && setpriv --reuid=$other --regid=$other --clear-groups ln -s ../victim/notes.txt log)
as $user ln -s ../shared/log TICK.PRN
expect "the user's link to the other's" 2 \
  "zephalon: TICK.PRN leads to a link another user made ../shared/log (uid $other), to ../victim/notes.txt: not followed" \
  as $user "$program" check

echo "folder trust tests: $checks checks, $failures failures"
[ "$failures" -eq 0 ]
