#!/bin/sh
# Regenerates the song-play tests' unlock video with the ffmpeg command-line tool (committed).
set -eu
cd "$(dirname "$0")"
v="-hide_banner -loglevel error -y -bitexact"
# One second of one colour with one second of a 440 Hz tone.
ffmpeg $v -f lavfi -i "color=c=0x3080c0:size=32x32:rate=30:duration=1" \
  -f lavfi -i "sine=frequency=440:sample_rate=8000:duration=1" \
  -c:v mpeg4 -q:v 2 -c:a flac -shortest unlock.mkv
