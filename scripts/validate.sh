#!/usr/bin/env bash
# Runs the community's plug-in validator at strictness level 10 on the built VST3 (with Steinberg's VST3
# validator) and LV2, editor tests included. The validators are not part of this repository: give their folder
# as the first argument (default: ../shared/tools beside the checkout). Build first (scripts/test.sh does).
set -euo pipefail
cd "$(dirname "$0")/.."

tools="${1:-../shared/tools}"
if [ ! -x "$tools/pluginval" ] || [ ! -x "$tools/vst3-validator" ]; then
    echo "validate.sh: no validators in $tools; nothing validated" >&2
    exit 2
fi
tools="$(cd "$tools" && pwd)"

vst3="$PWD/build/Tovrin2_artefacts/Release/VST3/Tovrin 2.vst3"
lv2="$PWD/build/Tovrin2_artefacts/Release/LV2/Tovrin 2.lv2"
uri="http://varkelaudio.com/plugins/tovrin2"

with_display=()
if [ -z "${DISPLAY:-}" ]; then
    with_display=(xvfb-run -a -s "-screen 0 1920x1080x24")
fi

# Each run gets a throw-away HOME: the plug-in writes its settings there, and JUCE finds LV2 bundles only in
# ~/.lv2 and the system folders.
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/.lv2"
ln -s "$lv2" "$home/.lv2/"

echo "== pluginval, VST3, strictness 10, with the VST3 validator"
(cd "$home" && HOME="$home" "${with_display[@]}" "$tools/pluginval" --strictness-level 10 \
    --vst3validator "$tools/vst3-validator" --validate "$vst3")

echo "== pluginval, LV2, strictness 10"
(cd "$home" && HOME="$home" "${with_display[@]}" "$tools/pluginval" --strictness-level 10 --validate "$uri")

# The validator cannot be handed a saved state, so the plug-in is checked once more with its lookahead on
# (5 ms, reported as latency) and audio triggering on the main input: from a build for this script only,
# whose fresh instances start from the values TOVRIN_VALIDATION_START names.
start="look=5,trig=1,trigIn=1"
cmake -S . -B build-validate -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOVRIN_VALIDATION_START=ON \
    -DTOVRIN_BUILD_TESTS=OFF -DTOVRIN_BUILD_BENCHMARKS=OFF > /dev/null
cmake --build build-validate -j"${TOVRIN_JOBS:-$(nproc)}" --target Tovrin2_VST3 Tovrin2_LV2
vst3="$PWD/build-validate/Tovrin2_artefacts/Release/VST3/Tovrin 2.vst3"
rm "$home/.lv2/Tovrin 2.lv2"
ln -s "$PWD/build-validate/Tovrin2_artefacts/Release/LV2/Tovrin 2.lv2" "$home/.lv2/"

echo "== pluginval, VST3, strictness 10, with the VST3 validator, starting from $start"
(cd "$home" && HOME="$home" TOVRIN_VALIDATION_START="$start" "${with_display[@]}" "$tools/pluginval" \
    --strictness-level 10 --vst3validator "$tools/vst3-validator" \
    --validate "$vst3")

echo "== pluginval, LV2, strictness 10, starting from $start"
(cd "$home" && HOME="$home" TOVRIN_VALIDATION_START="$start" "${with_display[@]}" "$tools/pluginval" \
    --strictness-level 10 --validate "$uri")
