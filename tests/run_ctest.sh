#!/usr/bin/env bash
# Runs CTest in a build folder, then names each test it skipped and the tool
# the test lacked, so that a partial run never reads as a full one.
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
# each one's reason is the SKIP line of its output, kept in CTest's log.
skipped=$(sed -n 's/^[[:space:]]*[0-9]* - \(.*\) (Skipped)$/\1/p' "$summary")
if [ -n "$skipped" ]; then
  {
    echo
    count=$(echo "$skipped" | wc -l)
    if [ "$count" -eq 1 ]; then echo "*** 1 test skipped here: this was not a full run."
    else echo "*** $count tests skipped here: this was not a full run."; fi
    for name in $skipped; do
      reason=$(awk -v name="$name" '/^[0-9]+\/[0-9]+ Test: / { current = $3 }
        current == name && /^SKIP: / { print substr($0, 7); exit }' Testing/Temporary/LastTest.log)
      echo "***   $name: ${reason:-no reason given}"
    done
    echo "*** The README's set-up installs every tool the tests use."
  } >&2
fi
exit "$status"
