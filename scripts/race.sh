#!/usr/bin/env bash
# Builds the unit tests with ThreadSanitizer and runs the test in which the audio thread plays while the
# message thread changes everything (presets, states, sorting, edits and undo, the window). Any data race
# fails the run: nothing is suppressed, the parameters being atomics that the sanitizer understands.
set -euo pipefail
cd "$(dirname "$0")/.."

with_display=()
if [ -z "${DISPLAY:-}" ]; then
    with_display=(xvfb-run -a -s "-screen 0 1920x1080x24")
fi

cmake -S . -B build-race -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOVRIN_TSAN=ON -DTOVRIN_BUILD_BENCHMARKS=OFF
cmake --build build-race -j"$(nproc)" --target tovrin2_tests
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
HOME="$home" XDG_CONFIG_HOME="$home/.config" \
    TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    "${with_display[@]}" build-race/tests/tovrin2_tests --gtest_filter='*AudioKeepsPlayingWhileTheMessageThreadChangesEverything*'
