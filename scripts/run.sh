#!/usr/bin/env bash
# The main job: installs what is needed, builds Tovrin 2 (Release), installs the VST3 and LV2 into your
# plug-in folders, and renders a short synthesised demo through a factory preset with the command-line
# renderer, so you can hear and see what the plug-in does without a DAW.
#   TOVRIN_DEMO_PRESET="Pumping HPF" scripts/run.sh   picks another factory preset for the demo
#   TOVRIN_DEMO_DIR=/some/folder scripts/run.sh       puts the demo files elsewhere (default build/demo)
#   TOVRIN_BUILD_DIR=other-build scripts/run.sh        builds in another folder (default build)
set -euo pipefail
cd "$(dirname "$0")/.."

build="${TOVRIN_BUILD_DIR:-build}"
preset="${TOVRIN_DEMO_PRESET:-Laser Shots}"
demo_dir="${TOVRIN_DEMO_DIR:-$PWD/$build/demo}"

scripts/setup.sh

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j"$(nproc)" --target Tovrin2_VST3 Tovrin2_LV2 Tovrin2_Standalone tovrin2-render

artefacts="$build/Tovrin2_artefacts/Release"
renderer="$build/tools/tovrin2-render"

# Replace, never merge: a stale file left inside an old bundle could confuse a host.
install_bundle() {
    local bundle="$1" folder="$2"
    mkdir -p "$folder"
    rm -rf "$folder/$(basename "$bundle")"
    cp -R "$bundle" "$folder/"
}
install_bundle "$artefacts/VST3/Tovrin 2.vst3" "$HOME/.vst3"
install_bundle "$artefacts/LV2/Tovrin 2.lv2" "$HOME/.lv2"

# The demo input is made on the spot by the renderer itself: a few bars of a saw chord over drums.
mkdir -p "$demo_dir"
slug="$(printf '%s' "$preset" | tr '[:upper:]' '[:lower:]' | tr -cs 'a-z0-9' '-' | sed 's/-$//')"
input="$demo_dir/demo-input.wav"
output="$demo_dir/demo-$slug.wav"
picture="$demo_dir/demo-$slug-envelope.png"

"$renderer" --make-demo "$input"
"$renderer" "$input" "$output" --preset "$preset" --envelope-png "$picture"

cat <<EOT

Tovrin 2 is built and installed.
  VST3 plug-in       $HOME/.vst3/Tovrin 2.vst3
  LV2 plug-in        $HOME/.lv2/Tovrin 2.lv2
  Standalone app     $PWD/$artefacts/Standalone/Tovrin 2

Demo through the factory preset "$preset":
  input (synthesised)  $input
  rendered output      $output
  envelope picture     $picture

Start the standalone app with:  "$PWD/$artefacts/Standalone/Tovrin 2"
Render your own files with:     $PWD/$renderer INPUT.wav OUTPUT.wav --preset "Pumping HPF"
                                ($PWD/$renderer --help lists every option)
EOT
