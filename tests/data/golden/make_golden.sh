#!/usr/bin/env bash
# Makes the expected files of each case here with the given (native) build:
# the case's TICK.PRN and typed keys in, and out the files the program
# leaves. Review the results before committing them.
#   tests/data/golden/make_golden.sh build/zephalon
set -euo pipefail
program=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
for case in "$here"/*/; do
  work=$(mktemp -d)
  cp "$case/TICK.PRN" "$work/"
  status=0
  (cd "$work" && "$program" < "$case/keys" > screen) || status=$?
  echo "$status" > "$case/expected.status"
  for file in TICK.PRN OUTPUT SPRDSHT.FIL PRN; do cp "$work/$file" "$case/expected.$file"; done
  rm -rf "$work"
done
