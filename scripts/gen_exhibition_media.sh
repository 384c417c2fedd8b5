#!/usr/bin/env bash
# Writes the small sample clips under data/exhibition/media/ (stall showcase videos,
# the live-stream sample, stall radio tracks). Needs ffmpeg; the output is committed,
# so the build and the tests never need it.
set -euo pipefail
cd "$(dirname "$0")/.."
out=data/exhibition/media
mkdir -p "$out/video" "$out/audio"

video() {  # name, test pattern, tone frequency
  ffmpeg -loglevel error -y -f lavfi -i "$2=size=160x90:rate=12:duration=3" \
    -f lavfi -i "sine=frequency=$3:duration=3" -c:v libx264 -preset veryslow -crf 40 -pix_fmt yuv420p \
    -c:a aac -b:a 24k -shortest -movflags +faststart -map_metadata -1 -fflags +bitexact "$out/video/$1.mp4"
}
video showcase-1 testsrc 440
video showcase-2 smptebars 523
video showcase-3 rgbtestsrc 659
video live-stream testsrc2 392

for i in 1 2 3; do
  ffmpeg -loglevel error -y -f lavfi -i "sine=frequency=$((200 + 110 * i)):duration=4" \
    -c:a libmp3lame -b:a 32k -map_metadata -1 -fflags +bitexact "$out/audio/stall-radio-$i.mp3"
done
