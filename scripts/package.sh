#!/usr/bin/env bash
# Builds Tovrin 2 in Release and makes the Debian package tovrin2_<version>_<arch>.deb in the repository's
# top folder: the VST3 in /usr/lib/vst3, the LV2 in /usr/lib/lv2, the Standalone as /usr/bin/tovrin2 with
# its menu entry and icons, tovrin2-render with its manual page, the manual, the licences and the changelog.
# The package's dependencies are worked out from the binaries. Install it with
#   sudo apt-get install ./tovrin2_<version>_<arch>.deb
# Usage: scripts/package.sh [build-folder]   (default build; a folder scripts/test.sh built is reused)
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-${TOVRIN_BUILD_DIR:-build}}"

# dpkg-shlibdeps (dpkg-dev) and file find the run-time libraries the binaries need.
scripts/setup.sh dpkg-dev file

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j"$(nproc)" \
    --target Tovrin2_VST3 Tovrin2_LV2 Tovrin2_Standalone tovrin2-render tovrin2_packaging_files

# CPack writes into a folder of its own inside the build; only the finished package is moved out, so an
# interrupted run never leaves a partial .deb where it would be installed from.
out="$build/package"
rm -rf "$out"
(cd "$build" && cpack -G DEB -B "$PWD/package") >"$build/package.log" 2>&1 ||
    { tail -n 40 "$build/package.log" >&2; echo "package.sh: CPack failed (log: $build/package.log)" >&2; exit 1; }

debs=("$out"/*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
    echo "package.sh: expected one package in $out, found: ${debs[*]}" >&2
    exit 1
fi
package="$(basename "${debs[0]}")"
mv -f "${debs[0]}" "./$package"

echo "package.sh: built $PWD/$package"
dpkg-deb --field "./$package" Package Version Architecture Depends
