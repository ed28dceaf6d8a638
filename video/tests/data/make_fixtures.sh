#!/bin/sh
# Regenerates the wrapper tests' fixture with the ffmpeg command-line tool (committed).
set -eu
cd "$(dirname "$0")"
ffmpeg -hide_banner -loglevel error -y -bitexact -f lavfi -i "aevalsrc=0.25:s=8000:d=0.1" -c:a pcm_s16le short.wav

# Chart-video fixtures: tiny clips, each under a few kilobytes.
v="-hide_banner -loglevel error -y -bitexact"
# 30 pictures a second for 3 s, a key picture every second.
ffmpeg $v -f lavfi -i "testsrc=size=64x48:rate=30:duration=3" -c:v mpeg4 -g 30 -q:v 10 tiny30.mkv
# An odd picture size: chroma planes of 51x38.
ffmpeg $v -f lavfi -i "testsrc=size=101x75:rate=30:duration=0.5" -c:v mpeg4 -q:v 10 odd.mkv
# One colour throughout, for the colour conversion.
ffmpeg $v -f lavfi -i "color=c=0x3080c0:size=32x32:rate=30:duration=0.3" -c:v mpeg4 -q:v 2 solid.mkv
# MPEG-TS: the muxer puts the first picture at 1.4 s.
ffmpeg $v -f lavfi -i "testsrc=size=64x48:rate=30:duration=2" -c:v mpeg2video -g 15 -q:v 10 late.ts
# A stream whose pictures shrink half-way.
ffmpeg $v -f lavfi -i "testsrc=size=64x48:rate=30:duration=1" -c:v mpeg2video -g 15 -q:v 10 resize-a.ts
ffmpeg $v -f lavfi -i "testsrc=size=32x24:rate=30:duration=1" -c:v mpeg2video -g 15 -q:v 10 \
  -output_ts_offset 1 resize-b.ts
cat resize-a.ts resize-b.ts > resize.ts
rm resize-a.ts resize-b.ts
# Written as a live stream: neither the stream nor the container knows its duration.
ffmpeg $v -f lavfi -i "testsrc=size=32x24:rate=30:duration=0.3" -c:v mpeg4 -q:v 10 -f matroska \
  -live 1 pipe:1 > live.mkv
# PNG pictures damaged from the sixth on: the decoder refuses them.
ffmpeg $v -f lavfi -i "testsrc=size=32x24:rate=30:duration=0.5" -c:v png \
  -bsf:v "noise=amount=if(gte(n\,5)\,-1\,0)" damaged.mkv
