#!/usr/bin/env bash
# Measures what Tovrin 2's VST3 costs when a DAW hosts it, beside lean plug-ins hosted the same way in the
# same run: Debian's MDA RezFilter (LV2), TAP Tremolo (LADSPA) and a trivial gain plug-in built here (VST3).
# Installs those packages and the LADSPA header, builds the plug-in and the benchmark (Release), and runs
# it. Further arguments go to the benchmark, e.g. --benchmark_repetitions=20.
#   TOVRIN_BUILD_DIR=other-build scripts/host-bench.sh   builds in another folder (default build)
set -euo pipefail
cd "$(dirname "$0")/.."

build="${TOVRIN_BUILD_DIR:-build}"

scripts/setup.sh mda-lv2 tap-plugins ladspa-sdk

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOVRIN_BUILD_BENCHMARKS=ON
cmake --build "$build" -j"$(nproc)" --target tovrin2_host_bench

"$build/bench/tovrin2_host_bench_artefacts/Release/tovrin2_host_bench" "$@"
