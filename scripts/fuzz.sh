#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/) with clang, AddressSanitizer and UndefinedBehaviorSanitizer, then runs
# each one on a copy of its seed corpus for the given number of seconds (default 30).
# Usage: scripts/fuzz.sh [seconds-per-target]
# Exits non-zero when any target reports a crash, a leak or undefined behaviour; the input that caused it
# is kept in the build folder's fuzz-artifacts/<corpus>/; run the target with that file as its only argument to
# replay it. TOVRIN_FUZZ_BUILD_DIR chooses the build folder (default: build-fuzz in the repository).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

seconds=${1:-30}
if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: scripts/fuzz.sh [seconds-per-target]" >&2
    exit 2
fi

build=${TOVRIN_FUZZ_BUILD_DIR:-$root/build-fuzz}

scripts/setup.sh clang libfuzzer-14-dev

# The whole library, JUCE included, carries the fuzzer's coverage instrumentation and both sanitizers;
# undefined behaviour stops the run like a crash instead of printing a warning and going on.
sanitize="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"

# The configure and build output goes to a log that is shown only when something fails.
mkdir -p "$build"
log="$build/fuzz-build.log"
cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS="$sanitize" -DCMAKE_CXX_FLAGS="$sanitize" \
    -DTOVRIN_FUZZ=ON -DTOVRIN_BUILD_TESTS=OFF -DTOVRIN_BUILD_BENCHMARKS=OFF >"$log" 2>&1 ||
    { tail -n 40 "$log" >&2; exit 1; }

# target, corpus folder, longest input: a saved state or preset holds about 50 kB of XML for 818
# parameters, an envelope document of 100 points about 25 kB, a command line a few hundred bytes, and 64 kB
# of audio for the trigger detector is a third of a second at 48 kHz.
targets=(
    "tovrin2_fuzz_state state 131072"
    "tovrin2_fuzz_preset preset 131072"
    "tovrin2_fuzz_envelope envelope 65536"
    "tovrin2_fuzz_command_line command_line 4096"
    "tovrin2_fuzz_trigger_detector trigger_detector 65536"
)

names=()
for entry in "${targets[@]}"; do
    read -r name _ _ <<<"$entry"
    names+=("$name")
done
cmake --build "$build" --target "${names[@]}" -j"$(nproc)" >>"$log" 2>&1 || { tail -n 40 "$log" >&2; exit 1; }

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

status=0
for entry in "${targets[@]}"; do
    read -r name corpus maxLength <<<"$entry"

    # The targets write scratch files and a throw-away home folder under TMPDIR; each gets a fresh one.
    # The fuzzer grows a copy of the seeds, so the repository's stay as they are; the copy is kept in the
    # build folder, and the next run goes on from everything the earlier ones found.
    work="$build/fuzz-work/$corpus"
    artifacts="$build/fuzz-artifacts/$corpus"
    rm -rf "$work/tmp"
    mkdir -p "$work/corpus" "$work/tmp" "$artifacts"
    cp -R "$root/fuzz/corpus/$corpus/." "$work/corpus/"

    echo "== $name: ${seconds}s"
    if ! TMPDIR="$work/tmp" "$build/fuzz/$name" "$work/corpus" \
        -max_total_time="$seconds" -max_len="$maxLength" -timeout=25 -rss_limit_mb=4096 \
        -print_final_stats=1 -artifact_prefix="$artifacts/" >"$work/log" 2>&1; then
        tail -n 60 "$work/log"
        echo "== $name FAILED: input kept in $artifacts, full log in $work/log" >&2
        status=1
        continue
    fi
    grep -E '^(#[0-9]+[[:space:]]+DONE|stat::number_of_executed_units|stat::average_exec_per_sec)' "$work/log" || true
done

exit $status
