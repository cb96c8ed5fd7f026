#!/usr/bin/env bash
# Small faults made on purpose, one at a time, each in a scratch copy of the
# tree, and the narrowest tests that should notice it run against it: a
# fault that no test notices is named, and fails the run. The faults are the
# rows of tests/mutants.txt (its head says their form), each one rule the
# program keeps (the calendar, a sync, a signal, the order of the
# evaluation's steps...); a new rule adds its row.
#
#   [JOBS=N] tests/mutants.sh [NAME_PATTERN]
#   tests/mutants.sh --check-rows
#
# NAME_PATTERN (an extended regular expression) runs the faults whose names
# match it alone. The builds and the tests run N jobs at a time (JOBS, as
# `make mutants` passes it; every core unless given). Every row must apply to the tree as it is, its file there
# and its text in it exactly once: else the run fails, naming the row,
# before anything is built. --check-rows checks that alone (`make test` runs
# it).
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tests/needs.sh"
needs python3
check_only=0
only=
case ${1:-} in
  --check-rows) check_only=1 ;;
  *) only=${1:-} ;;
esac
table=$root/tests/mutants.txt

# The rows, one per line: name, file, text, replacement, tests, split by
# the unit separator 1Fh; each one checked against the tree first.
rows=$(python3 - "$table" "$root" <<'PARSE'
import os, sys
table, root = sys.argv[1], sys.argv[2]
keys = ("fault", "file", "text", "with", "tests")
rows, row = [], None
for number, line in enumerate(open(table, encoding="utf-8").read().split("\n") + [""], 1):
    if line.startswith("#"):
        continue
    if not line.strip():
        if row:
            rows.append(row)
        row = None
        continue
    if row is None:
        row = {"line": number}
    key, _, value = line.partition(":")
    row.setdefault("keys", []).append(key.strip())
    row[key.strip()] = value[1:] if value.startswith(" ") else value
broken = 0
def fail(row, why):
    global broken
    broken += 1
    print(f"BROKEN ROW  {os.path.basename(table)}:{row['line']} {row.get('fault', '(no name)')}: {why}", file=sys.stderr)
names = set()
for row in rows:
    if sorted(row["keys"]) != sorted(keys):
        fail(row, "its lines are not fault:, file:, text:, with:, tests:, once each")
        continue
    if row["fault"] in names:
        fail(row, "another row has its name")
    names.add(row["fault"])
    path = os.path.join(root, row["file"])
    if not os.path.isfile(path):
        fail(row, f"{row['file']} is not there")
        continue
    text = row["text"].replace("<NL>", "\n")
    count = open(path, encoding="utf-8").read().count(text)
    if count != 1:
        fail(row, f"its text is in {row['file']} {count} times, not once")
    elif row["with"] == row["text"]:
        fail(row, "its replacement is its text")
if broken:
    print(f"{broken} of the {len(rows)} rows of {table} do not apply to the tree", file=sys.stderr)
    sys.exit(1)
for row in rows:
    print("\x1f".join(row[key] for key in keys))
PARSE
) || exit 2
if [ $check_only -eq 1 ]; then
  echo "$(echo "$rows" | wc -l) rows, each applying to the tree once"
  exit 0
fi
selected=()
while IFS= read -r row; do
  [ -n "$row" ] || continue
  IFS=$'\x1f' read -r name _ _ _ _ <<< "$row"
  [ -z "$only" ] || [[ $name =~ $only ]] && selected+=("$row")
done <<< "$rows"
[ ${#selected[@]} -gt 0 ] || { echo "no fault matches '$only'"; exit 2; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
tree=$scratch/tree
jobs=${JOBS:-$(nproc 2> /dev/null || echo 2)}

# The tree as it stands, uncommitted changes too, without its builds.
mkdir -p "$tree"
if git -C "$root" rev-parse --is-inside-work-tree > /dev/null 2>&1; then
  (cd "$root" && git ls-files -z --cached --others --exclude-standard | xargs -0 cp --parents -t "$tree" 2> /dev/null)
else
  (cd "$root" && tar --exclude='./build*' -cf - . | tar -xf - -C "$tree")
fi
build=$tree/build
echo "== building the scratch copy in $build"
cmake -S "$tree" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 > "$scratch/configure.log" 2>&1 ||
  { cat "$scratch/configure.log"; exit 2; }
cmake --build "$build" -j "$jobs" > "$scratch/build.log" 2>&1 || { tail -30 "$scratch/build.log"; exit 2; }

# Each row's pattern names at least one test of the suite: a pattern left
# behind by a renamed test would leave its fault unjudged at the end of a
# long run.
suite=$(cd "$build" && ctest -N | sed -n 's/^ *Test *#[0-9]*: //p')
unmatched=0
for row in "${selected[@]}"; do
  IFS=$'\x1f' read -r name _ _ _ tests <<< "$row"
  grep -qE -- "$tests" <<< "$suite" && continue
  echo "BROKEN ROW  $name: its tests '$tests' name no test of the suite"
  unmatched=$((unmatched + 1))
done
[ $unmatched -eq 0 ] || { echo "$unmatched rows name no test: no fault is planted"; exit 2; }

# Every test a row names passes on the tree as it is: else a failure would
# prove nothing.
patterns=$(for row in "${selected[@]}"; do IFS=$'\x1f' read -r _ _ _ _ tests <<< "$row"; echo "$tests"; done | paste -sd '|')
echo "== the tests of the faults, on the tree as it is"
if ! (cd "$build" && ctest -R "$patterns" --no-tests=error -j "$jobs" > "$scratch/baseline.log" 2>&1); then
  grep -E 'Failed|\*\*\*' "$scratch/baseline.log" | head -20
  echo "the tree's own tests fail: no fault can be judged"
  exit 2
fi

caught=0
missed=()
for row in "${selected[@]}"; do
  IFS=$'\x1f' read -r name file text with tests <<< "$row"
  path=$tree/$file
  cp "$path" "$scratch/original" 2> /dev/null
  if ! python3 - "$path" "$text" "$with" <<'APPLY'; then
import sys
path, text, replacement = sys.argv[1], sys.argv[2].replace("<NL>", "\n"), sys.argv[3].replace("<NL>", "\n")
try:
    source = open(path, encoding="utf-8").read()
except OSError:
    sys.exit(1)
if source.count(text) != 1:
    sys.exit(1)
open(path, "w", encoding="utf-8").write(source.replace(text, replacement))
APPLY
    echo "BROKEN ROW  $name: '$text' is not in $file exactly once"
    missed+=("$name (its text is not in $file once)")
    continue
  fi
  started=$SECONDS
  if ! cmake --build "$build" -j "$jobs" > "$scratch/build.log" 2>&1; then
    echo "BROKEN ROW  $name: the fault does not build"
    missed+=("$name (does not build)")
  elif (cd "$build" && ctest -R "$tests" --no-tests=error -j "$jobs" --timeout 600 > "$scratch/test.log" 2>&1); then
    if grep -q 'Skipped' "$scratch/test.log"; then
      echo "UNJUDGED    $name: its tests ($tests) were skipped here"
      missed+=("$name (tests skipped)")
    else
      echo "NOT CAUGHT  $name: $tests all pass"
      missed+=("$name")
    fi
  else
    # The tests that failed, as CTest lists them at the end, each with how
    # it ended: "(Failed)", or a signal ("(SIGPIPE)", "(SEGFAULT)",
    # "(Subprocess aborted)"), a timeout... A run that failed without naming
    # a test (the binary that lists them did not start, say) proves nothing.
    failed=$(sed -n '/^The following tests FAILED:/,$ s/^[[:space:]]*[0-9]* - \(.* ([^)]*)\)$/\1/p' "$scratch/test.log" |
      head -3 | paste -sd ' ')
    if [ -n "$failed" ]; then
      caught=$((caught + 1))
      echo "caught      $name ($((SECONDS - started)) s): $failed"
    else
      echo "UNJUDGED    $name: CTest failed without naming a test of $tests:"
      grep -m 3 -i 'error' "$scratch/test.log" | sed 's/^/              /'
      missed+=("$name (no test named)")
    fi
  fi
  cp "$scratch/original" "$path"
done

echo "${#selected[@]} faults, $caught caught"
if [ ${#missed[@]} -gt 0 ]; then
  printf 'not caught: %s\n' "${missed[@]}"
  exit 1
fi
