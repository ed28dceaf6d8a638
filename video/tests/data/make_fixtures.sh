#!/bin/sh
# Regenerates the wrapper tests' fixture with the ffmpeg command-line tool (committed).
set -eu
cd "$(dirname "$0")"
ffmpeg -hide_banner -loglevel error -y -bitexact -f lavfi -i "aevalsrc=0.25:s=8000:d=0.1" -c:a pcm_s16le short.wav
