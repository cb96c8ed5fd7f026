#!/usr/bin/env bash
# The Windows zip's texts speak Windows: its manual (zephalon.txt, the man
# page made for Windows) gives Windows' examples and keys, and none of those
# of POSIX systems that a Windows user cannot run or press as they stand;
# its README.txt says how a subcommand finds the program from the folder of
# the records.
#
#   tests/windows_manual_test.sh zephalon.txt README.txt
#   tests/windows_manual_test.sh --render zephalon.1 README.txt
#
# --render makes the text from the page first, as cmake/Packaging.cmake
# makes zephalon.txt (`make test` has no zip to look in).
set -u
. "$(dirname "$0")/needs.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
if [ "$1" == --render ]; then
  needs groff
  shift
  groff -man -Tascii -P-cbou -rwindows=1 "$1" > "$work/manual" 2> "$work/warnings"
  [ ! -s "$work/warnings" ] || fail "groff warns: $(head -3 "$work/warnings")"
else
  cp "$1" "$work/manual"
fi
readme=$2

# Its words, read across line breaks.
tr -d '\r' < "$work/manual" | tr -s ' \n' '  ' > "$work/words"
grep -q 'EXIT STATUS' "$work/words" || fail "$1 is not the manual"
for text in ' less OUTPUT' 'lp PRN' 'rm PRN' 'mv PRN' '$(date' 'Ctrl-Z stops' 'Ctrl-Z restores' ' fg ' '~/' \
  'printf ' 'SIGINT' 'ulimit'; do
  ! grep -qF -- "$text" "$work/words" || fail "the manual gives '$text' as a Windows user's own"
done
for text in 'notepad /p PRINTER.TXT' 'del PRINTER.TXT' '(Get-Date -UFormat %m/%d/%y)' 'zephalon.exe < keys.txt' \
  "Ctrl-Z on an empty line is the end of input, as Windows' own programs take it (it ends the dialogue" \
  'notepad OUTPUT' 'status C000013Ah'; do
  grep -qF -- "$text" "$work/words" || fail "the manual does not give '$text'"
done

tr -d '\r' < "$readme" | tr -s ' \n' '  ' > "$work/readme"
for text in 'by its full path' 'once its folder is in your Path' 'from any folder, with -C'; do
  grep -qF -- "$text" "$work/readme" || fail "README.txt does not say '$text' (how a subcommand finds the program)"
done

echo "Windows manual tests: $failures failed"
[ "$failures" -eq 0 ]
