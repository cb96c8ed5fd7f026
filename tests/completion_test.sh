#!/usr/bin/env bash
# The bash completion, through bash itself: the script registers itself for
# zephalon (complete -p), and the words it offers after a few command lines
# are the program's commands and options as its help gives them, file and
# folder names as compgen gives them, or nothing where a command takes a
# date, a tick or a number.
#
#   tests/completion_test.sh PROGRAM COMPLETION_SCRIPT
set -u
program=$(realpath "$1")
script=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# shellcheck source=../packaging/bash-completion/zephalon
source "$script"
registered=$(complete -p zephalon 2>&1)
[ "$registered" == "complete -F _zephalon zephalon" ] || fail "complete -p zephalon says: $registered"

cd "$work" || exit 2
touch history.csv notes.txt
mkdir "hist dir"

# The words offered after WORD... (the last one the word being completed),
# one to a line.
offered() {
  COMP_WORDS=("$program" "$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _zephalon
  [ ${#COMPREPLY[@]} -eq 0 ] || printf '%s\n' "${COMPREPLY[@]}" | sort
}
expect() {  # WORDS... = OFFERED..., each as one word
  local words=() wanted=()
  while [ "$1" != = ]; do
    words+=("$1")
    shift
  done
  shift
  [ $# -eq 0 ] || wanted=("$@")
  local got want
  got=$(offered "${words[@]}")
  want=$([ ${#wanted[@]} -eq 0 ] || printf '%s\n' "${wanted[@]}" | sort)
  [ "$got" == "$want" ] || fail "after '${words[*]}': offered [$(echo $got)], not [$(echo $want)]"
}

# The commands, in the command's place, after -C DIR and after "--".
expect "" = add evaluate print show undo import export chart check help --version -C --help
expect im = import
expect -C . ch = chart check
expect -C . -Cx -- ex = export
expect --help e = evaluate export
# A command's options, with its help's own.
expect show --la = --last
expect import --d = --date-column --day-first
expect check --he = --help
# Names of files where a command takes FILE, after its options too, and of
# folders alone for -C; help takes a command.
mapfile -t files < <(compgen -f -- h)
[ ${#files[@]} -eq 2 ] || fail "compgen -f gives ${#files[@]} names of h: ${files[*]}"
expect import h = "${files[@]}"
expect import --column 3 --day-first h = "${files[@]}"
expect -C h = "hist dir"
expect -Ch = "-Chist dir"
expect help ch = chart check
# Nothing where no name fits: a date, a tick, an option's number or column,
# an operand too many.
expect add "" =
expect add 01/02/93 -300 "" =
expect show --last "" =
expect import --column "" =
expect import history.csv "" =
expect help check "" =

echo "completion tests: $failures failed"
[ "$failures" -eq 0 ]
