#!/usr/bin/env bash
# The chart as a reader's tools see it: the chart of every log of the fuzz
# corpus is well-formed XML (xmllint), and a chart rendered to PNG
# (rsvg-convert) shows each series' colour in its own panel.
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

cp "$charts/long/TICK.PRN" "$work/TICK.PRN"
(cd "$work" && "$program" chart) || fail "chart of the long log: status $?"
rsvg-convert --zoom 2 "$work/CHART.SVG" -o "$work/chart.png" || fail "rsvg-convert failed"
# Rows of the view box: the upper panel 64 to 364, the lower 396 to 540.
python3 - "$work/chart.png" <<'PY' || failures=$((failures + 1))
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

width, height, step, rows = pixels(sys.argv[1])
zoom = width // 1200
def seen(colour, top, bottom):
    want = bytes.fromhex(colour[1:]) + (b"\xff" if step == 4 else b"")
    for y in range(top * zoom, bottom * zoom):
        row = bytes(rows[y])
        at = row.find(want)
        while at >= 0:
            if at % step == 0:
                return True
            at = row.find(want, at + 1)
    return False
problems = []
for name, colour, inside, outside in [("tick", "#56B4E9", (64, 364), (396, 540)),
                                      ("trend", "#D55E00", (64, 364), (396, 540)),
                                      ("oscillator", "#009E73", (396, 540), (64, 364))]:
    if not seen(colour, *inside): problems.append(name + " not in its panel")
    if seen(colour, *outside): problems.append(name + " in the other panel")
for problem in problems: print("FAIL: " + problem)
sys.exit(1 if problems else 0)
PY

if [ "$failures" -eq 0 ]; then echo "chart render tests: 1 passed, 0 failed"; exit 0; fi
echo "chart render tests: 0 passed, $failures failed"
exit 1
