#!/usr/bin/env bash
# Renders the desktop icon ui/resources/icons/tarnwell.svg to the PNG sizes that desktop
# environments and packages look for. The PNGs are committed, so the build never runs this;
# run it again after changing the SVG. Needs rsvg-convert (Debian package librsvg2-bin).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
icons="$root/ui/resources/icons"

if ! command -v rsvg-convert >/dev/null 2>&1; then
  echo "render-icons.sh: rsvg-convert is missing; install the Debian package librsvg2-bin" >&2
  exit 1
fi

for size in 16 32 48 64 128 256 512; do
  rsvg-convert --width "$size" --height "$size" --keep-aspect-ratio \
    --output "$icons/tarnwell-$size.png" "$icons/tarnwell.svg"
done
echo "Rendered $(ls "$icons"/tarnwell-*.png | wc -l) icons into $icons"
