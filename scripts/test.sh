#!/usr/bin/env bash
# Installs what is needed, builds everything and runs the whole test suite.
# TOVRIN_SANITIZE=1 also builds the unit tests with AddressSanitizer and UBSan and runs them.
# The window's tests need a display: without one, the tests run on a virtual X server (Xvfb).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh

with_display=()
if [ -z "${DISPLAY:-}" ]; then
    with_display=(xvfb-run -a -s "-screen 0 1920x1080x24")
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$(nproc)"
(cd build && "${with_display[@]}" ctest --output-on-failure -j"$(nproc)")

if [ "${TOVRIN_SANITIZE:-0}" = "1" ]; then
    cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOVRIN_SANITIZE=ON -DTOVRIN_BUILD_BENCHMARKS=OFF
    cmake --build build-sanitize -j"$(nproc)" --target tovrin2_tests
    (cd build-sanitize && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
        "${with_display[@]}" ctest --output-on-failure -j"$(nproc)" -L unit)
fi
