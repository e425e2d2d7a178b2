#!/bin/sh
# Writes every level description under art/levels/ (level_N.txt, with the
# layout templates of art/levels/templates/) as the level's three scripts
# under assets/scripts/levels/, with orvelle-levels ($1, default the release
# build's). The tool checks each level first and leaves a file whose bytes
# come out unchanged alone, so a second run touches no file.
set -eu
cd "$(dirname "$0")/.."
levels=${1:-build/release/orvelle-levels}

status=0
for txt in $(find art/levels -maxdepth 1 -name 'level_*.txt' | LC_ALL=C sort -V); do
  if ! "$levels" "$txt" assets/scripts/levels; then
    status=1
  fi
done
exit $status
