#!/usr/bin/env bash
# Installs the Debian 12 packages Tovrin 2 needs to build, test and run, and any further packages named
# on the command line (the fuzzing script asks for its compiler this way).
# Usage: scripts/setup.sh [extra-package...]
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config ccache git
    juce-modules-source juce-tools
    libfreetype-dev libfontconfig1-dev libasound2-dev libx11-dev libxrandr-dev libxinerama-dev
    libxcursor-dev libxext-dev libgl-dev libjack-jackd2-dev
    libflac-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev zlib1g-dev
    googletest libgtest-dev libbenchmark-dev liblilv-dev lv2-dev
    # Recorded drum kits (GPL-2), read at run time by the trigger detector's tests and benchmark.
    hydrogen-drumkits
    fonts-open-sans xvfb xauth imagemagick python3
    "$@"
)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

if [ ${#missing[@]} -gt 0 ]; then
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    # Waits for another package manager at work on the machine (an automatic update) rather than failing.
    "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=300 update
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=300 install -y --no-install-recommends "${missing[@]}"
fi
