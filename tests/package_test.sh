#!/usr/bin/env bash
# The packages as their users meet them.
#
# Each Debian package: lintian finds no error and no warning; it holds
# exactly the expected files (the bash completion among them, which bash
# takes), with their modes and owners; its control
# fields are complete; its program is stripped, position-independent and
# bound at start, its gzip'd files carry no time stamp, its copyright file
# the licence; unpacked with dpkg -x, its program (under qemu when it is for
# another processor) prints its version and leaves the files of every golden
# session byte for byte; installed into a scratch root with a dpkg database
# of its own and purged again, it leaves nothing behind.
#
# The Windows zip: exactly its four files in one folder, the texts with CR LF
# line ends, a program that needs no DLL beyond Windows' own, and the golden
# sessions under wine. SHA256SUMS names every package and matches.
#
# A package that was not made, or a check whose tool is missing, is skipped
# and said so, loudly; under ZEPHALON_REQUIRE_TOOLS=1 (as .ci/run runs) a
# skip fails.
#
#   tests/package_test.sh PACKAGES_DIR GOLDEN_DIR
set -u
packages=$(realpath "$1")
golden=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(dirname "$here")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
skips=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
skip() { echo "SKIP: $*"; skips=$((skips + 1)); }
have() { command -v "$1" > /dev/null 2>&1; }

for tool in dpkg dpkg-deb dpkg-query lintian readelf file; do
  have "$tool" || { skip "$tool not found: no package is tested"; tool_missing=1; }
done
if [ -n "${tool_missing:-}" ]; then
  [ "${ZEPHALON_REQUIRE_TOOLS:-}" == 1 ] && exit 1
  exit 0
fi

native=$(dpkg --print-architecture)
native_deb=$(ls "$packages"/zephalon_*_"$native".deb 2> /dev/null | head -1)
[ -n "$native_deb" ] || { fail "no Debian package for $native in $packages"; exit 1; }
version=$(dpkg-deb -f "$native_deb" Version)
dpkg -x "$native_deb" "$work/native"
mapfile -t commands < <("$work/native/usr/bin/zephalon" --help | sed -n '/^Commands:/,$ s/^  \([a-z][a-z]*\) .*/\1/p')
[ ${#commands[@]} -ge 8 ] || fail "--help lists ${#commands[@]} commands: ${commands[*]}"

# Each golden session in a fresh folder, the program given as a command
# (with its emulator) and the name of its printer file: the status and
# every file as expected, byte for byte.
golden_sessions() {  # WHAT PRINTER_FILE COMMAND...
  local what=$1 printer=$2 case name file written status count=0
  shift 2
  for case in "$golden"/*/; do
    name=$(basename "$case")
    rm -rf "$work/session"
    mkdir "$work/session"
    cp "$case/TICK.PRN" "$work/session/"
    status=0
    (cd "$work/session" && "$@" < "$case/keys" > screen 2> errors) || status=$?
    [ "$status" == "$(cat "$case/expected.status")" ] || fail "$what, session $name: status $status"
    for file in TICK.PRN OUTPUT SPRDSHT.FIL PRN; do
      written=$file
      [ "$file" == PRN ] && written=$printer
      cmp -s "$work/session/$written" "$case/expected.$file" || fail "$what, session $name: $written differs"
    done
    count=$((count + 1))
  done
  [ $count -gt 0 ] || fail "no golden session in $golden"
  echo "$what: $count golden sessions run"
}

# The program prints its version.
version_is_printed() {  # WHAT COMMAND...
  local what=$1 said
  shift
  said=$("$@" --version 2>&1 | tr -d '\r')
  [ "$said" == "zephalon $version" ] || fail "$what --version said '$said'"
}

# Whether a gzip'd file has neither a name nor a time stamp in its header.
gzip_is_reproducible() {
  [ "$(od -An -tx1 -j3 -N5 "$1" | tr -d ' \n')" == 0000000000 ]
}

expected_deb_contents() {
  cat <<'EOF'
drwxr-xr-x root/root ./usr/
drwxr-xr-x root/root ./usr/bin/
-rwxr-xr-x root/root ./usr/bin/zephalon
drwxr-xr-x root/root ./usr/share/
drwxr-xr-x root/root ./usr/share/bash-completion/
drwxr-xr-x root/root ./usr/share/bash-completion/completions/
-rw-r--r-- root/root ./usr/share/bash-completion/completions/zephalon
drwxr-xr-x root/root ./usr/share/doc/
drwxr-xr-x root/root ./usr/share/doc/zephalon/
-rw-r--r-- root/root ./usr/share/doc/zephalon/README.md
-rw-r--r-- root/root ./usr/share/doc/zephalon/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/zephalon/copyright
drwxr-xr-x root/root ./usr/share/man/
drwxr-xr-x root/root ./usr/share/man/man1/
-rw-r--r-- root/root ./usr/share/man/man1/zephalon.1.gz
EOF
}

# Every subcommand, as the native program's --help lists them:
# the texts that name the commands must name each one.
commands=()
names_every_command() {  # WHAT FILE
  local command
  for command in "${commands[@]}"; do
    grep -qw -- "$command" "$2" || fail "$1 does not name the command $command"
  done
}

# The licence text of LICENSE, after its copyright line, as the copyright
# file's Expat paragraph holds it.
license_body() { awk 'done { print } /^Copyright \(c\)/ { getline; done = 1 }' "$source_dir/LICENSE"; }

check_deb() {  # ARCHITECTURE
  local arch=$1 deb name root runner=() field value before after
  deb=$packages/zephalon_${version}_$arch.deb
  name=$(basename "$deb")
  case $arch in
    "$native") ;;
    arm64) runner=(qemu-aarch64 -L /usr/aarch64-linux-gnu) ;;
    armhf) runner=(qemu-arm -L /usr/arm-linux-gnueabihf) ;;
  esac
  if [ ! -e "$deb" ]; then
    skip "$name was not made (make package says why)"
    return
  fi

  lintian --fail-on error,warning -EIL +pedantic "$deb" > "$work/lintian" 2>&1 || fail "$name: lintian failed"
  grep -v 'running with root privileges' "$work/lintian" | sed "s/^/$name: lintian: /"
  ! grep -q '^[EW]: ' "$work/lintian" || fail "$name: lintian reports errors or warnings"

  dpkg-deb --contents "$deb" | awk '{ print $1, $2, $6 }' | sort > "$work/contents"
  expected_deb_contents | sort | diff - "$work/contents" > "$work/diff" || fail "$name: other files: $(cat "$work/diff")"

  for field in Package:zephalon Version:"$version" Architecture:"$arch" Section:utils Priority:optional; do
    value=$(dpkg-deb -f "$deb" "${field%%:*}")
    [ "$value" == "${field#*:}" ] || fail "$name: ${field%%:*} is '$value'"
  done
  value=$(dpkg-deb -f "$deb" Depends)
  [[ $value =~ ^libc6(:$arch)?\ \(\>=\ [0-9][0-9.]*\)$ ]] || fail "$name: Depends is '$value'"
  for field in Maintainer Description Installed-Size; do
    [ -n "$(dpkg-deb -f "$deb" "$field")" ] || fail "$name: no $field"
  done
  # The description as plain text, never markup: no "&apos;" and the like.
  dpkg-deb -f "$deb" Description | grep -q '&[A-Za-z#0-9]*;' && fail "$name: the description holds a markup entity"

  root=$work/x-$arch
  dpkg -x "$deb" "$root"
  file -b "$root/usr/bin/zephalon" | grep -q ', stripped' || fail "$name: the program is not stripped"
  readelf -d "$root/usr/bin/zephalon" | grep -q 'Flags: NOW PIE' || fail "$name: the program is not PIE bound at start"
  readelf -lW "$root/usr/bin/zephalon" | grep -q GNU_RELRO || fail "$name: the program has no read-only relocations"
  for value in usr/share/man/man1/zephalon.1.gz usr/share/doc/zephalon/changelog.gz; do
    gzip_is_reproducible "$root/$value" || fail "$name: $value has a name or a time stamp"
  done
  # The POSIX page keeps its own examples, the Windows ones for the zip.
  zcat "$root/usr/share/man/man1/zephalon.1.gz" | groff -man -Tascii -P-cbou 2> /dev/null | tr -s ' \n' '  ' |
    grep -qF 'lp PRN; rm PRN' ||
    fail "$name: the man page lacks its POSIX examples"
  zcat "$root/usr/share/doc/zephalon/changelog.gz" | head -1 | grep -q "^zephalon ($version) " ||
    fail "$name: the changelog's latest entry is not $version"
  zcat "$root/usr/share/doc/zephalon/changelog.gz" | sed '/^ -- /q' > "$work/latest-entry"
  names_every_command "$name: the changelog's latest entry" "$work/latest-entry"
  head -1 "$root/usr/share/doc/zephalon/copyright" |
    grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "$name: the copyright file is not in the machine-readable form"
  awk 'body { sub(/^ /, ""); if ($0 == ".") $0 = ""; print } /^License: Expat$/ { body = 1 }' \
    "$root/usr/share/doc/zephalon/copyright" | cmp -s - <(license_body) ||
    fail "$name: the copyright file does not hold the licence of LICENSE"
  cmp -s "$root/usr/share/doc/zephalon/README.md" "$source_dir/README.md" || fail "$name: README.md differs"
  # The bash completion as bash-completion loads it, by the command's name.
  value=$(bash -c 'source "$1" && complete -p zephalon' _ "$root/usr/share/bash-completion/completions/zephalon" 2>&1)
  [ "$value" == "complete -F _zephalon zephalon" ] || fail "$name: the bash completion registers '$value'"

  if [ ${#runner[@]} -gt 0 ] && ! have "${runner[0]}"; then
    skip "$name: ${runner[0]} not found, its program not run"
  else
    version_is_printed "$name" "${runner[@]}" "$root/usr/bin/zephalon"
    golden_sessions "$name" PRN "${runner[@]}" "$root/usr/bin/zephalon"
  fi

  # A scratch root whose dpkg database knows one package besides: the C
  # library, as this machine has it (under the package's processor's name).
  # dpkg writes nowhere else: its log goes beside the root.
  root=$work/root-$arch
  mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
  touch "$root/var/lib/dpkg/available" "$root/var/lib/dpkg/info/libc6:$arch.list"
  dpkg-query -s "libc6:$native" | awk -v arch="$arch" '
    /^[^ ]/ { keep = $1 ~ /^(Package|Status|Maintainer|Architecture|Multi-Arch|Version|Description):$/ }
    /^Architecture:/ { $0 = "Architecture: " arch }
    keep' > "$root/var/lib/dpkg/status"
  local dpkg_in_root=(env PATH="$PATH:/usr/sbin:/sbin" dpkg --root="$root" --log="$work/dpkg-$arch.log" --force-not-root)
  [ "$arch" == "$native" ] || "${dpkg_in_root[@]}" --add-architecture "$arch"
  before=$(cd "$root" && find . -path ./var/lib/dpkg -prune -o -print | sort)
  "${dpkg_in_root[@]}" --install "$deb" > "$work/dpkg.out" 2>&1 || fail "$name: dpkg --install failed: $(cat "$work/dpkg.out")"
  value=$(dpkg-query --admindir="$root/var/lib/dpkg" -W -f='${Status}' zephalon 2> /dev/null)
  [ "$value" == "install ok installed" ] || fail "$name: after dpkg --install its status is '$value'"
  dpkg-query --admindir="$root/var/lib/dpkg" -L zephalon | grep -v '^/\.$' | sort > "$work/listed"
  sed 's|^[^ ]* [^ ]* \.||; s|/$||' "$work/contents" | sort | diff - "$work/listed" > "$work/diff" ||
    fail "$name: dpkg lists other files: $(cat "$work/diff")"
  [ -x "$root/usr/bin/zephalon" ] || fail "$name: dpkg --install left no program"
  "${dpkg_in_root[@]}" --purge zephalon > "$work/dpkg.out" 2>&1 || fail "$name: dpkg --purge failed: $(cat "$work/dpkg.out")"
  after=$(cd "$root" && find . -path ./var/lib/dpkg -prune -o -print | sort)
  [ "$before" == "$after" ] || fail "$name: dpkg --purge left behind: $(diff <(echo "$before") <(echo "$after"))"
  ! ls "$root/var/lib/dpkg/info/" | grep -q '^zephalon' || fail "$name: dpkg --purge left its database entries"
  ! dpkg-query --admindir="$root/var/lib/dpkg" -W zephalon > /dev/null 2>&1 || fail "$name: dpkg still knows it after --purge"
  echo "$name: installed and purged in a scratch root"
}

check_zip() {
  local name top dir text dll
  name=zephalon-$version-windows-x86_64.zip
  top=${name%.zip}
  if [ ! -e "$packages/$name" ]; then
    skip "$name was not made (make package says why)"
    return
  fi
  have unzip || { skip "unzip not found: $name not tested"; return; }
  printf '%s\n' "$top/LICENSE.txt" "$top/README.txt" "$top/zephalon.exe" "$top/zephalon.txt" > "$work/expected"
  unzip -Z1 "$packages/$name" | sort | diff "$work/expected" - > "$work/diff" ||
    fail "$name: other files: $(cat "$work/diff")"
  unzip -q -d "$work/zip" "$packages/$name"
  dir=$work/zip/$top
  for text in README.txt LICENSE.txt zephalon.txt; do
    # Every line ends in CR LF, the last one too, and no CR stands alone.
    [ "$(tail -c 2 "$dir/$text" | od -An -tx1 | tr -d ' \n')" == 0d0a ] &&
      [ "$(tr -cd '\n' < "$dir/$text" | wc -c)" -eq "$(grep -c $'\r$' "$dir/$text")" ] &&
      [ "$(tr -cd '\r' < "$dir/$text" | wc -c)" -eq "$(tr -cd '\n' < "$dir/$text" | wc -c)" ] ||
      fail "$name: $text has lines without CR LF"
  done
  tr -d '\r' < "$dir/LICENSE.txt" | cmp -s - "$source_dir/LICENSE" || fail "$name: LICENSE.txt is not LICENSE"
  grep -q 'notepad /p PRINTER.TXT' "$dir/README.txt" || fail "$name: README.txt does not say how to print"
  names_every_command "$name: README.txt" "$dir/README.txt"
  # The manual as text reads as it is written: no word broken across two
  # lines.
  tr -d '\r' < "$dir/zephalon.txt" | awk 'prev ~ /[a-z]-$/ && $0 ~ /^ *[a-z]/ { print prev " / " $0; found = 1 }
    { prev = $0 } END { exit found }' > "$work/broken" || fail "$name: zephalon.txt breaks words: $(head -3 "$work/broken")"
  grep -q '^EXIT STATUS' "$dir/zephalon.txt" || fail "$name: zephalon.txt is not the manual"
  # The manual made for Windows and README.txt for Windows.
  "$here/windows_manual_test.sh" "$dir/zephalon.txt" "$dir/README.txt" > "$work/windows-texts" ||
    fail "$name: $(grep FAIL "$work/windows-texts" | paste -sd ';')"
  if have x86_64-w64-mingw32-objdump; then
    # Static: nothing beyond the DLLs of every Windows.
    for dll in $(x86_64-w64-mingw32-objdump -p "$dir/zephalon.exe" | sed -n 's/^[[:space:]]*DLL Name: //p'); do
      case ${dll,,} in
        kernel32.dll | msvcrt.dll | user32.dll | advapi32.dll | shell32.dll) ;;
        *) fail "$name: zephalon.exe needs $dll" ;;
      esac
    done
  else
    skip "$name: x86_64-w64-mingw32-objdump not found, the program's DLLs not checked"
  fi
  if have wine; then
    version_is_printed "$name" "$here/wine-run.sh" "$dir/zephalon.exe"
    golden_sessions "$name" PRINTER.TXT "$here/wine-run.sh" "$dir/zephalon.exe"
  else
    skip "$name: wine not found, its program not run"
  fi
}

for arch in "$native" arm64 armhf; do
  check_deb "$arch"
done
check_zip

# SHA256SUMS: every package, each sum right.
if (cd "$packages" && sha256sum --quiet --strict -c SHA256SUMS); then
  (cd "$packages" && ls zephalon[-_]* | sort) | diff - <(awk '{ print $2 }' "$packages/SHA256SUMS" | sort) > "$work/diff" ||
    fail "SHA256SUMS names other files: $(cat "$work/diff")"
else
  fail "SHA256SUMS does not match"
fi

echo "package tests: $failures failed, $skips skipped"
[ "$failures" -eq 0 ] || exit 1
if [ "$skips" -gt 0 ]; then
  echo "*** Not every package was tested: HACKING.md names the packages that bring every tool." >&2
  [ "${ZEPHALON_REQUIRE_TOOLS:-}" == 1 ] && exit 1
fi
exit 0
