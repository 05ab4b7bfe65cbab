#!/usr/bin/env bash
# `make demo` end to end: scripts/demo on a private X display (Xvfb), a grab
# of the display once the app has joined, its pixels checked (the transcript's
# text drawn on the pane, the witness's decoded test-card video in a tile;
# then, while Olga shows the demo exhibit, the live exhibit panel with the
# page picture's letterhead band and the witness's yellow highlight on it),
# then the app quits and nothing the demo started is left running.
#   demo-screen.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=$1 build=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/tellarion-demo-test.XXXXXX")
xvfb_pid= demo_pid=
cleanup() {
    for pid in $demo_pid $xvfb_pid; do kill -TERM "$pid" 2>/dev/null || true; done
    for pid in $demo_pid $xvfb_pid; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
display=:$(head -n1 "$work/display")
[[ $display != : ]] || { echo "FAIL: Xvfb gave no display"; cat "$work/xvfb.log"; exit 1; }

DISPLAY=$display QT_QPA_PLATFORM=xcb DEMO_SECONDS=150 "$src/scripts/demo" "$build" >"$work/demo.log" 2>&1 &
demo_pid=$!

# Grab until the deposition and the exhibit have both been seen (the join
# takes a while under a sanitizer build; the exhibit runs from 15 s to 35 s
# after it).
deposition= exhibit=
for _ in $(seq 120); do
    sleep 1
    kill -0 "$demo_pid" 2>/dev/null || { echo "FAIL: the demo ended early"; cat "$work/demo.log"; exit 1; }
    ffmpeg -v error -y -f x11grab -video_size 1280x900 -i "$display" -frames:v 1 -f rawvideo -pix_fmt rgb24 "$work/shot.rgb" 2>/dev/null || continue
    seen=$(python3 - "$work/shot.rgb" <<'PY'
import sys
w, h = 1280, 900
px = open(sys.argv[1], 'rb').read()
assert len(px) == w * h * 3
def at(x, y):
    i = (y * w + x) * 3
    return px[i], px[i + 1], px[i + 2]
# Text: rows with both white paper and dark ink, in the upper half.
text_rows = 0
for y in range(60, h // 2):
    row = [at(x, y) for x in range(0, w, 2)]
    white = sum(1 for p in row if min(p) > 235)
    ink = sum(1 for p in row if max(p) < 70)
    if white > 200 and ink > 10:
        text_rows += 1
# Video: the test card's saturated bars (cyan, magenta, yellow, green) in the lower half.
seen = set()
for y in range(h // 2, h, 3):
    for x in range(0, w, 3):
        r, g, b = at(x, y)
        hi = [c > 200 for c in (r, g, b)]
        lo = [c < 60 for c in (r, g, b)]
        if all(a or b2 for a, b2 in zip(hi, lo)) and any(hi) and any(lo):
            seen.add(tuple(hi))
# The exhibit: the page's teal letterhead band, and the highlight (yellow at
# 40 % over the paper) below it and within the page's width.
band, mark = [], []
for y in range(0, h, 2):
    for x in range(0, w, 2):
        r, g, b = at(x, y)
        if abs(r - 0) < 12 and abs(g - 118) < 12 and abs(b - 128) < 12:
            band.append((x, y))
        elif r > 230 and g > 230 and 110 < b < 200:
            mark.append((x, y))
exhibit = False
if len(band) > 2000 and len(mark) > 1000:
    bx = [p[0] for p in band]; by = [p[1] for p in band]
    mx = [p[0] for p in mark]; my = [p[1] for p in mark]
    exhibit = (max(bx) - min(bx) > 250 and min(my) > max(by) and min(mx) >= min(bx) and max(mx) <= max(bx)
               and max(mx) - min(mx) > 2 * (max(my) - min(my)))
deposition = text_rows >= 40 and len(seen) >= 4
print(f"text rows {text_rows}, bar colours {len(seen)}, band {len(band)} px, mark {len(mark)} px:"
      f"{' deposition' if deposition else ''}{' exhibit' if exhibit else ''}")
PY
    ) || continue
    case $seen in *deposition*) [[ -n $deposition ]] || deposition=$seen ;; esac
    case $seen in *exhibit*) [[ -n $exhibit ]] || exhibit=$seen ;; esac
    [[ -n $deposition && -n $exhibit ]] && break
done
echo "screen: ${deposition:-no deposition seen}"
echo "exhibit: ${exhibit:-no exhibit seen}"
[[ -n $deposition ]] || { echo "FAIL: no transcript text and video tile on the screen"; cat "$work/demo.log"; exit 1; }
[[ -n $exhibit ]] || { echo "FAIL: no exhibit page with its highlight on the screen"; cat "$work/demo.log"; exit 1; }

home=$(sed -n 's/^demo: peer log \(.*\)\/peers.log.*/\1/p' "$work/demo.log")
[[ -n $home ]] || { echo "FAIL: the demo named no folder"; cat "$work/demo.log"; exit 1; }
# Quit the demo as a person would (the script stops the app, then the peers).
kill -TERM "$demo_pid"
wait "$demo_pid" || true
demo_pid=
if pgrep -f -- "$home" >/dev/null; then
    echo "FAIL: left running:"; pgrep -a -f -- "$home"; exit 1
fi
[[ ! -e $home ]] || { echo "FAIL: $home left behind"; exit 1; }
echo "PASS"
