#!/usr/bin/env bash
# Makes the Debian package from an existing Release build (scripts/package.sh), checks it with lintian,
# installs it with apt-get as a user would (its dependencies resolved from Debian), proves that what is
# installed works from the system folders, removes it and shows that no file of it is left behind.
# Needs root (it installs and removes the package); CI runs it after scripts/test.sh, reusing its build.
# Usage: scripts/check-package.sh [build-folder]   (default build)
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
build="${1:-build}"

scripts/setup.sh lintian lilv-utils desktop-file-utils man-db dpkg-dev file xvfb xauth

scripts/package.sh "$build"
cmake --build "$build" -j"$(nproc)" --target tovrin2_host_tests

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
deb="$root/tovrin2_${version}_$(dpkg --print-architecture).deb"
uri="http://varkelaudio.com/plugins/tovrin2"
vst3="/usr/lib/vst3/Tovrin 2.vst3"
lv2="/usr/lib/lv2/Tovrin 2.lv2"
[ -f "$deb" ] || { echo "check-package: no $deb after packaging" >&2; exit 1; }

fail() {
    echo "check-package: FAILED: $*" >&2
    exit 1
}

echo "== lintian"
lintian --fail-on error,warning "$deb" || fail "lintian reports an error or an unexplained warning"

scratch="$(mktemp -d)"
remove_package() {
    if dpkg-query -W -f='${Status}' tovrin2 2>/dev/null | grep -q "install ok installed"; then
        DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 remove -y tovrin2 >"$scratch/remove.log" 2>&1
    fi
}
trap 'remove_package; rm -rf "$scratch"' EXIT

# Whatever an earlier, interrupted run left installed goes first, so that the snapshot below is clean.
remove_package

# Every path under the folders a package installs into, before and after; the package's own paths are
# read from the package itself.
snapshot() { find /usr /etc /opt -xdev 2>/dev/null | LC_ALL=C sort; }
snapshot >"$scratch/before"
dpkg-deb --contents "$deb" | sed -E 's/^([^ ]+ +){5}\.//; s/ -> .*//; s#/$##' | grep -v '^$' |
    LC_ALL=C sort >"$scratch/package-paths"

echo "== apt-get install $deb"
DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 install -y --no-install-recommends "$deb" >"$scratch/install.log" 2>&1 ||
    { cat "$scratch/install.log"; fail "apt-get could not install the package"; }
dpkg-query -W -f='${Package} ${Version} ${Status}\n' tovrin2

echo "== the LV2 from /usr/lib/lv2"
LV2_PATH=/usr/lib/lv2 lv2ls | grep -qxF "$uri" || fail "lv2ls does not list $uri from /usr/lib/lv2"
LV2_PATH=/usr/lib/lv2 lv2info "$uri" | grep -F "Bundle:" | grep -qF "file:///usr/lib/lv2/Tovrin%202.lv2/" ||
    fail "lv2info does not find the bundle in /usr/lib/lv2"
echo "lv2ls lists $uri from $lv2"

# Both installed bundles through JUCE's VST3 and LV2 hosting code: loaded, named, playing the envelope in
# time, restarted by a note, and the VST3 showing its version.
echo "== the VST3 and LV2 from the system folders, through the host tests"
home="$scratch/home"
mkdir -p "$home"
printf 'pcm.!default { type null }\n' >"$home/.asoundrc"
host_tests="$(find "$build/tests/host" -type f -name tovrin2_host_tests -perm -u+x | head -n 1)"
[ -n "$host_tests" ] || fail "no tovrin2_host_tests in $build"
HOME="$home" XDG_CONFIG_HOME="$home/.config" TOVRIN_VST3_BUNDLE="$vst3" TOVRIN_LV2_BUNDLE="$lv2" \
    xvfb-run -a -s "-screen 0 1920x1080x24" "$host_tests" \
    --gtest_filter='HostedVst3.*:*IsNamedTovrin2*:*DcInputFollowsTheInitEnvelopeThroughTheGain*:*NoteOnRestartsTheCycleAtItsSample*:*WindowOpensAtItsSizeAndClosesTwice*' ||
    fail "the installed plug-ins do not pass the host tests"

tools="${TOVRIN_VALIDATORS:-../shared/tools}"
if [ -x "$tools/pluginval" ]; then
    echo "== pluginval on $vst3"
    pluginval="$(cd "$tools" && pwd)/pluginval"
    (cd "$home" && HOME="$home" xvfb-run -a -s "-screen 0 1920x1080x24" \
        "$pluginval" --strictness-level 5 --validate "$vst3") >"$scratch/pluginval.log" 2>&1 ||
        { tail -n 40 "$scratch/pluginval.log"; fail "pluginval rejects the installed VST3"; }
    grep -E "ALL TESTS PASSED|SUCCESS" "$scratch/pluginval.log" | tail -n 1
else
    echo "== no pluginval at $tools; the host tests above stand for a DAW"
fi

echo "== the programs on the path"
[ "$(command -v tovrin2-render)" = /usr/bin/tovrin2-render ] || fail "tovrin2-render is not /usr/bin/tovrin2-render"
[ "$(command -v tovrin2)" = /usr/bin/tovrin2 ] || fail "tovrin2 is not /usr/bin/tovrin2"
[ "$(HOME="$home" tovrin2-render --version)" = "tovrin2-render $version" ] || fail "tovrin2-render --version"
presets="$(HOME="$home" tovrin2-render --list-presets)"
[ "$(printf '%s\n' "$presets" | head -n 1)" = "Init" ] && [ "$(printf '%s\n' "$presets" | wc -l)" -eq 22 ] ||
    fail "tovrin2-render --list-presets printed: $presets"
echo "tovrin2-render $version lists $(printf '%s\n' "$presets" | wc -l) presets"
# The Standalone opens its window and keeps running until it is stopped.
status=0
(cd "$home" && HOME="$home" xvfb-run -a -s "-screen 0 1920x1080x24" timeout 5 tovrin2) >"$scratch/standalone.log" 2>&1 ||
    status=$?
[ "$status" -eq 124 ] || { cat "$scratch/standalone.log"; fail "tovrin2 stopped by itself with status $status"; }
echo "tovrin2 ran until stopped"

echo "== the desktop entry, its icon, the manual page and the documents"
desktop-file-validate /usr/share/applications/tovrin2.desktop || fail "desktop-file-validate"
for size in 16x16 32x32 48x48 256x256; do
    [ -f "/usr/share/icons/hicolor/$size/apps/tovrin2.png" ] || fail "no $size icon"
done
[ -f /usr/share/icons/hicolor/scalable/apps/tovrin2.svg ] || fail "no scalable icon"
for page in tovrin2-render tovrin2; do
    MANWIDTH=80 man -P cat "$page" 2>"$scratch/man.err" | grep -q "Tovrin 2 $version" ||
        { cat "$scratch/man.err"; fail "man $page does not render"; }
    [ ! -s "$scratch/man.err" ] || { cat "$scratch/man.err"; fail "man $page warns"; }
done
MANWIDTH=80 man -P cat tovrin2-render | sed -n '1,8p'
[ -f /usr/share/doc/tovrin2/copyright ] && [ -f /usr/share/doc/tovrin2/manual.md ] || fail "no copyright or manual"
zcat /usr/share/doc/tovrin2/changelog.gz | head -n 1 | grep -qF "tovrin2 ($version)" || fail "changelog's version"

echo "== apt-get remove tovrin2"
DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 remove -y tovrin2 >"$scratch/remove.log" 2>&1 ||
    { cat "$scratch/remove.log"; fail "apt-get could not remove the package"; }
state="$(dpkg-query -W -f='${db:Status-Status}' tovrin2 2>/dev/null || true)"
[ -z "$state" ] || [ "$state" = not-installed ] || fail "dpkg still holds tovrin2 as $state"
snapshot >"$scratch/after"
LC_ALL=C comm -13 "$scratch/before" "$scratch/after" >"$scratch/new-paths"
left="$(LC_ALL=C comm -12 "$scratch/new-paths" "$scratch/package-paths")"
[ -z "$left" ] || fail "left behind after removal: $left"
grep -iE 'tovrin|varkel' "$scratch/new-paths" && fail "paths of the plug-in appeared and stayed"
echo "removed: none of its $(wc -l <"$scratch/package-paths") paths is left, and nothing else named after it"
if [ -s "$scratch/new-paths" ]; then
    echo "(paths that apt or its triggers added and kept, not of this package:)"
    cat "$scratch/new-paths"
fi
echo "check-package: the package installs, works from the system folders and removes cleanly"
