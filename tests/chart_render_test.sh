#!/usr/bin/env bash
# The chart as a reader's tools see it: the chart of every log of the fuzz
# corpus is well-formed XML (xmllint), and a long chart, whole and with
# --last, rendered to PNG by librsvg (rsvg-convert) and by a browser
# (headless Chromium) shows each series' colour in its own panel, the light
# gridlines in both panels and the readout of the last record in the title
# area. Without Chromium the rest runs and the test then reports a skip.
#
#   chart_render_test.sh PROGRAM CORPUS_DIR CHARTS_DIR
set -u
. "$(dirname "$0")/needs.sh"
needs xmllint rsvg-convert python3
program=$(realpath "$1")
corpus=$(realpath "$2")
charts=$(realpath "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for log in "$corpus"/*/*; do
  rm -f "$work"/*
  cp "$log" "$work/TICK.PRN"
  (cd "$work" && "$program" chart) || { fail "chart of $log: status $?"; continue; }
  xmllint --noout "$work/CHART.SVG" 2> "$work/lint" || fail "chart of $log is not well-formed: $(head -3 "$work/lint")"
done

# Reads a PNG rendered at twice the view box's size and checks, in the view
# box's rows (the upper panel 64 to 364, the lower 396 to 540), each
# series' colour in its own panel alone, the gridlines' colour in both, and
# dark text right of the legend on the readout's row (34 to 54).
cat > "$work/look.py" <<'PY'
import struct, sys, zlib

def pixels(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    at, idat = 8, b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    assert depth == 8 and colour in (2, 6), (depth, colour)
    step = 4 if colour == 6 else 3
    raw = zlib.decompress(idat)
    rows, previous, stride = [], bytearray(width * step), width * step
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - step] if i >= step else 0
            b = previous[i]
            c = previous[i - step] if i >= step else 0
            if kind == 1: line[i] = (line[i] + a) & 255
            elif kind == 2: line[i] = (line[i] + b) & 255
            elif kind == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        previous = line
    return width, height, step, rows

what, path = sys.argv[1], sys.argv[2]
width, height, step, rows = pixels(path)
zoom = width // 1200
def seen(colour, top, bottom, left=80, right=1160):
    want = bytes.fromhex(colour[1:])
    for y in range(top * zoom, bottom * zoom):
        row = bytes(rows[y][left * zoom * step:right * zoom * step])
        at = row.find(want)
        while at >= 0:
            if at % step == 0:
                return True
            at = row.find(want, at + 1)
    return False
def dark(top, bottom, left, right):
    for y in range(top * zoom, bottom * zoom):
        row = rows[y]
        for x in range(left * zoom, right * zoom):
            if max(row[x * step:x * step + 3]) < 96:
                return True
    return False
problems = []
if (width, height) != (1200 * zoom, 600 * zoom) or zoom < 2: problems.append("rendered %dx%d" % (width, height))
else:
    for name, colour, inside, outside in [("tick", "#56B4E9", (64, 364), (396, 540)),
                                          ("trend", "#D55E00", (64, 364), (396, 540)),
                                          ("indicator", "#009E73", (396, 540), (64, 364))]:
        if not seen(colour, *inside): problems.append(name + " not in its panel")
        if seen(colour, *outside): problems.append(name + " in the other panel")
    for name, panel in [("upper", (64, 364)), ("lower", (396, 540))]:
        if not seen("#DDDDDD", *panel): problems.append("no gridlines in the " + name + " panel")
    if not dark(34, 54, 700, 1160): problems.append("no readout in the title area")
for problem in problems: print("FAIL: " + what + ": " + problem)
sys.exit(1 if problems else 0)
PY

# The browser: a fresh profile each time, nothing fetched; no sandbox only
# where it cannot have one, as root.
browser=""
if command -v chromium > /dev/null 2>&1; then
  browser=chromium
elif [ "${ZEPHALON_REQUIRE_TOOLS:-}" == 1 ]; then
  fail "chromium not found (ZEPHALON_REQUIRE_TOOLS=1)"
fi
sandbox=""
[ "$(id -u)" = 0 ] && sandbox=--no-sandbox
inChromium() {
  local profile
  profile=$(mktemp -d)
  timeout 120 "$browser" --headless --disable-gpu $sandbox --user-data-dir="$profile" \
    --disable-background-networking --disable-component-update --disable-sync --no-first-run --disable-quic \
    --hide-scrollbars --window-size=1200,600 --force-device-scale-factor=2 --screenshot="$2" "file://$1" \
    > "$work/browser.log" 2>&1
  local status=$?
  rm -rf "$profile"
  [ $status -eq 0 ] && [ -s "$2" ] || { head -5 "$work/browser.log"; return 1; }
}

cp "$charts/long/TICK.PRN" "$work/TICK.PRN"
for last in "" 100; do
  what="the long log's chart${last:+ --last $last}"
  (cd "$work" && "$program" chart ${last:+--last $last}) || { fail "$what: status $?"; continue; }
  grep -q '>last record [^<]*: tick [^<]*, trend [^<]*, indicator [^<]*</text>' "$work/CHART.SVG" ||
    fail "$what: no readout of the last record"
  if [ -n "$last" ]; then
    grep -q ">TICK.PRN: the last $last of 3000 records, " "$work/CHART.SVG" || fail "$what: the title does not say so"
  fi
  rsvg-convert --zoom 2 "$work/CHART.SVG" -o "$work/librsvg.png" || fail "$what: rsvg-convert failed"
  python3 "$work/look.py" "$what in librsvg" "$work/librsvg.png" || failures=$((failures + 1))
  if [ -n "$browser" ]; then
    inChromium "$work/CHART.SVG" "$work/chromium.png" || { fail "$what: chromium failed"; continue; }
    python3 "$work/look.py" "$what in Chromium" "$work/chromium.png" || failures=$((failures + 1))
  fi
done

if [ "$failures" -ne 0 ]; then
  echo "chart render tests: $failures failed"
  exit 1
fi
if [ -z "$browser" ]; then
  echo "SKIP: chromium not found (the other checks passed)"
  exit 77
fi
echo "chart render tests: passed"
exit 0
