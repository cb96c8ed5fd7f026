#!/usr/bin/env bash
# `make install` and `make uninstall` as GNU makefiles have them: the files
# go to DESTDIR$(PREFIX), PREFIX /usr/local unless given, whatever prefix
# the build folder was configured with; the program stripped, the man page
# gzip'd without a name or time stamp, the bash completion where
# bash-completion looks for it, README and LICENSE under share/doc/zephalon.
# `make uninstall` with the same two takes away exactly those files (and the
# doc folder), and leaves anything else there alone.
#
#   tests/install_test.sh MAKE BUILD_DIR
set -u
make=$1
build=$(realpath "$2")
source_dir=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stage=$work/stage
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for prefix in /usr/local /opt/zephalon; do
  settings=(DESTDIR="$stage")
  [ "$prefix" == /usr/local ] || settings+=(PREFIX="$prefix")
  rm -rf "$stage"
  mkdir "$stage"
  "$make" --no-print-directory -C "$source_dir" BUILD="$build" install "${settings[@]}" > "$work/log" 2>&1 ||
    fail "make install ${settings[*]}: $(tail -5 "$work/log")"
  printf '%s\n' "bin/zephalon" "share/bash-completion/completions/zephalon" "share/doc/zephalon/LICENSE" \
    "share/doc/zephalon/README.md" "share/man/man1/zephalon.1.gz" | sed "s|^|.$prefix/|" > "$work/expected"
  (cd "$stage" && find . -type f | sort) | diff "$work/expected" - > "$work/diff" ||
    fail "make install ${settings[*]} put other files: $(cat "$work/diff")"
  root=$stage$prefix
  file -b "$root/bin/zephalon" | grep -q ', stripped' || fail "$prefix: the program is not stripped"
  [ "$(od -An -tx1 -j3 -N5 "$root/share/man/man1/zephalon.1.gz" | tr -d ' \n')" == 0000000000 ] ||
    fail "$prefix: the man page has a name or a time stamp"
  zcat "$root/share/man/man1/zephalon.1.gz" | cmp -s - "$build/zephalon.1" || fail "$prefix: the man page differs"
  cmp -s "$root/share/doc/zephalon/LICENSE" "$source_dir/LICENSE" || fail "$prefix: LICENSE differs"
  cmp -s "$root/share/doc/zephalon/README.md" "$source_dir/README.md" || fail "$prefix: README.md differs"
  cmp -s "$root/share/bash-completion/completions/zephalon" "$source_dir/packaging/bash-completion/zephalon" ||
    fail "$prefix: the bash completion differs"

  echo "another program's" > "$root/bin/other"
  "$make" --no-print-directory -C "$source_dir" BUILD="$build" uninstall "${settings[@]}" > "$work/log" 2>&1 ||
    fail "make uninstall ${settings[*]}: $(tail -5 "$work/log")"
  left=$(cd "$stage" && find . -type f)
  [ "$left" == ".$prefix/bin/other" ] || fail "make uninstall ${settings[*]} left: $left"
  [ ! -e "$root/share/doc/zephalon" ] || fail "make uninstall ${settings[*]} left the doc folder"
done

echo "install tests: $failures failed"
[ "$failures" -eq 0 ]
