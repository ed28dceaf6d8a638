#!/bin/sh
# Regenerates the decoding fixtures of the audio tests with the ffmpeg command-line tool.
# The outputs are committed; the build and CI never run this.
set -eu
cd "$(dirname "$0")"
ff() { ffmpeg -hide_banner -loglevel error -y -bitexact "$@"; }

# Constant values per channel, so decoded frames can be compared exactly.
ff -f lavfi -i "aevalsrc=0.25:s=22050:d=0.2" -c:a pcm_s16le mono.wav
ff -f lavfi -i "aevalsrc=0.1|0.2|0.3|0.4|0.5|0.6:c=5.1:s=8000:d=0.1" -c:a pcm_f32le six.wav

# One second of a 440 Hz tone in each container the game takes for music.
ff -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=1" -ac 2 -c:a libmp3lame -b:a 64k tone.mp3
ff -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=1" -ac 2 -c:a libvorbis -q:a 0 tone.ogg
ff -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=1" -ac 2 -c:a flac tone.flac
ff -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=1" -ac 2 -c:a aac -b:a 64k tone.m4a
ff -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=1" -ac 1 -ar 22050 -c:a pcm_s16le tone.wav

# An MP3 with an attached cover picture: the picture is a stream of its own.
ff -f lavfi -i "color=c=red:s=16x16" -frames:v 1 cover.png
ff -i tone.mp3 -i cover.png -map 0:a -map 1:v -c:a copy -c:v png -disposition:v attached_pic \
  -id3v2_version 3 cover.mp3
rm cover.png

# Noise uses the bit reservoir; cutting the first frames leaves packets whose main data
# lies before the start of the file.
ff -f lavfi -i "anoisesrc=sample_rate=44100:duration=1:amplitude=0.5:seed=7" -ac 2 -c:a libmp3lame -b:a 96k noise.mp3
tail -c +2000 noise.mp3 > reservoir.mp3
rm noise.mp3

# Media for the file path: 48 kHz mono audio in Matroska, and a video without sound.
ff -f lavfi -i "aevalsrc=0.5:s=48000:d=0.5" -c:a pcm_s16le mono48k.mkv
ff -f lavfi -i "color=c=blue:s=32x32:d=0.2:r=10" -c:v mpeg4 silent.mkv
