#!/usr/bin/env bash
# Runs CTest in a build folder, then names each test it skipped and why: a
# tool this machine lacks (a shell test's "SKIP: TOOL not found") or a
# GoogleTest skip's message, so that a partial run never reads as a full one.
#
#   tests/run_ctest.sh BUILD_DIR [CTEST_OPTION...]
set -u
cd "$1" || exit 2
shift
summary=$(mktemp)
trap 'rm -f "$summary"' EXIT
ctest --output-on-failure "$@" | tee "$summary"
status=${PIPESTATUS[0]}

# CTest lists the tests it skipped at the end ("  92 - terminal (Skipped)");
# each one's reason is in its output, kept in CTest's log.
skipped=$(sed -n 's/^[[:space:]]*[0-9]* - \(.*\) (Skipped)$/\1/p' "$summary")
[ -n "$skipped" ] || exit "$status"
count=$(echo "$skipped" | wc -l)
tools_missing=0
{
  echo
  if [ "$count" -eq 1 ]; then echo "*** 1 test skipped here:"; else echo "*** $count tests skipped here:"; fi
  for name in $skipped; do
    reason=$(awk -v name="$name" '/^[0-9]+\/[0-9]+ Test: / { current = $3; after = 0 }
      current != name { next }
      /^SKIP: / { print; exit }
      after { print; exit }
      /: Skipped$/ { after = 1 }' Testing/Temporary/LastTest.log)
    case $reason in
      "SKIP: "*) reason=${reason#SKIP: }; tools_missing=1 ;;
    esac
    echo "***   $name: ${reason:-no reason given}"
  done
  if [ $tools_missing -eq 1 ]; then
    echo "*** A tool is missing, so this was not a full run: the apt-get line of README.md installs every tool the tests use."
  fi
} >&2
exit "$status"
