#!/usr/bin/env bash
# The player as a user meets it: a recording written by rectool, bundled into a
# self-playing program and run on a virtual X server with SDL's disk driver as
# the sound card. Checks the first picture on the screen against rectool's
# rendering of that frame, the sound written against the track, and that the
# program ends by itself when the recording (or the play range) is over.
#
#   player_e2e.sh RECTOOL PLAYER HELPER WORKDIR
#
# WORKDIR is emptied first and removed when every check passes; after a failure
# it keeps the recording, the player's output and the screenshots.
set -euo pipefail

rectool=$1 player=$2 helper=$3 work=$4

frames=6 interval=1500 width=200 height=150   # 9 s of recording
rate=8000                                     # the helper's track: 16-bit mono at 8000 Hz
samples=$((frames * interval * rate / 1000))  # as long as the frames
window=400                                    # the least the sound must run for, in samples

xvfb_pid= player_pid= failures=0 passed=0
cleanup() {
  set +e
  [ -n "$player_pid" ] && kill -KILL "$player_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  if ((passed)); then rm -rf "$work"; else echo "e2e files kept in $work"; fi
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

rm -rf "$work"
mkdir -p "$work/tmp" "$work/runtime"
chmod 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"

# An X server on the first free display: Xvfb writes the number it took to
# the descriptor once it accepts connections.
command -v Xvfb >/dev/null || { echo "Xvfb is missing (scripts/install-deps.sh installs it)"; exit 1; }
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  grep -q . "$work/display" 2>/dev/null && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.1
done
grep -q . "$work/display" 2>/dev/null || { cat "$work/xvfb.log"; echo "Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
export QT_QPA_PLATFORM=xcb
echo "Xvfb on $DISPLAY"

# The recording: distinct frames, losslessly coded, the cursor still at one
# place (frames without a cursor entry keep the last position), a borderless
# window at the screen's top-left corner that closes at the end, and a sound
# track.
"$helper" fixture "$work" "$frames" "$width" "$height" "$samples"
cat >"$work/rec.json" <<EOF
{"sections": [{
  "frames": "frames", "frameInterval": $interval, "imageCoding": 3,
  "audio": "track.wav", "audioCoding": 1,
  "cursorRecorded": true, "cursor": [{"x": 60, "y": 40, "icon": "cursor.ico"}],
  "settings": {"usePosition": 1, "windowLeft": 0, "windowTop": 0, "sizeableBorder": 0,
               "maximized": 0, "fullScreen": 0, "loopPlay": 0, "exitAtEnd": 1,
               "controlWindowAtStart": 0, "showTime": 0}
}]}
EOF
"$rectool" pack "$work/rec.json" -o "$work/rec.bin"
"$rectool" bundle "$work/rec.bin" -o "$work/bundle" --player "$player"

now_us() { date +%s%6N; }

# play NAME FIRST_FRAME PLAYED_FRAMES [ARGUMENT]: runs the bundle, checks the
# first picture, the sound and the end.
play() {
  local name=$1 first=$2 played=$3
  shift 3
  local out="$work/$name" expect_ms=$((played * interval)) failures_before=$failures
  local limit_s=$((3 * expect_ms / 1000 + 10))
  mkdir -p "$out"
  "$rectool" frame "$work/rec.bin" --frame "$first" --cursor -o "$out/expected.png"

  echo "== $name: ${*:-no arguments}, first frame $first, about $expect_ms ms"
  RECPLAY_REPORT_FIRST_FRAME=1 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$out/sound.raw" TMPDIR="$work/tmp" \
    "$work/bundle" "$@" >"$out/stdout" 2>"$out/stderr" &
  player_pid=$!
  local started_us shown_us= ended_us status
  started_us=$(now_us)

  while kill -0 "$player_pid" 2>/dev/null && (($(now_us) - started_us < 20000000)); do
    shown_us=$(sed -n 's/^first frame \([0-9]*\)$/\1/p' "$out/stderr")
    [ -n "$shown_us" ] && break
    sleep 0.02
  done
  if [ -z "$shown_us" ]; then
    fail "$name: no \"first frame\" line"
  elif ! "$helper" grab-compare "$out/expected.png" "$out/screen.png"; then
    fail "$name: the screen's corner is not frame $first (see $out/screen.png, $out/expected.png)"
  fi

  # The end: the program closes itself; a player still running at the limit
  # has failed.
  while kill -0 "$player_pid" 2>/dev/null && (($(now_us) - started_us < limit_s * 1000000)); do
    sleep 0.05
  done
  ended_us=$(now_us)
  if kill -0 "$player_pid" 2>/dev/null; then
    kill -KILL "$player_pid"
    fail "$name: still running after $limit_s s"
  fi
  status=0
  wait "$player_pid" || status=$?
  player_pid=
  [ "$status" -eq 0 ] || fail "$name: exit status $status"
  if [ -n "$shown_us" ]; then
    local ran_ms=$(((ended_us - shown_us) / 1000))
    echo "ended $ran_ms ms after the first frame"
    ((ran_ms * 10 >= expect_ms * 8)) || fail "$name: ended $ran_ms ms after the first frame, expected about $expect_ms"
  fi

  "$helper" audio-check "$work/track.wav" "$out/sound.raw" $((first * interval * rate / 1000)) "$window" ||
    fail "$name: the sound does not start at frame $first's time"
  if ((failures > failures_before)); then
    echo "-- $name: player's standard error"
    cat "$out/stderr"
  fi
}

play whole 0 "$frames"
play range 2 2 'playfromto(2,4)'

((failures == 0)) || exit 1
passed=1
echo "all e2e checks passed"
