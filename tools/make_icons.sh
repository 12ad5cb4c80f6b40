#!/usr/bin/env bash
# Draws the application icon packaging/icons/org.example.marvisten.svg as the
# PNG sizes of the hicolor theme into packaging/icons/<size>/, where the
# install takes them from. Run it after changing the SVG and commit the PNGs.
# Needs rsvg-convert (librsvg2-bin; "scripts/setup package" installs it).
set -euo pipefail
icons="$(cd "$(dirname "$0")/../packaging/icons" && pwd)"
id=org.example.marvisten
for size in 16 22 24 32 48 64 128 256; do
  mkdir -p "$icons/$size"
  rsvg-convert --width "$size" --height "$size" --format png \
    --output "$icons/$size/$id.png" "$icons/$id.svg"
done
