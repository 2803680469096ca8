#!/usr/bin/env bash
# Draws every picture of the manual and the README (docs/images/) again from the plug-in's real window:
# builds tovrin2-docs-pictures (Release) and runs it in a throw-away home folder, so that your own
# settings and presets do not show. Run it after changing anything the window shows, and look at the
# pictures before committing them.
#   TOVRIN_BUILD_DIR=other-build scripts/make-docs.sh   builds in another folder (default build)
set -euo pipefail
cd "$(dirname "$0")/.."

build="${TOVRIN_BUILD_DIR:-build}"

scripts/setup.sh

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j"$(nproc)" --target tovrin2-docs-pictures

with_display=()
if [ -z "${DISPLAY:-}" ]; then
    with_display=(xvfb-run -a -s "-screen 0 1920x1080x24")
fi

home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
HOME="$home" XDG_CONFIG_HOME="$home/.config" "${with_display[@]}" \
    "$build/tools/tovrin2-docs-pictures" "$PWD/docs/images"
