#!/usr/bin/env bash
# Sets up, checks the formatting, builds and runs every test: a Release build with warnings as
# errors (unit tests, plug-in test hosts, real hosts), a build under AddressSanitizer and UndefinedBehaviorSanitizer
# (all tests but the real hosts), a ThreadSanitizer build of the tests that cross threads, and
# bounded libFuzzer runs of the preset readers and of every call that takes host bytes.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

./scripts/setup.sh

jobs=$(nproc)
fuzz_seconds=${ZUB_FUZZ_SECONDS:-30} # per target; seven targets
started=$(date +%s)
stage() { printf '\n=== %s (%ss) ===\n' "$*" "$(( $(date +%s) - started ))"; }

stage "Formatting"
./scripts/check-format.sh

stage "Release build"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZUB_WERROR=ON >/dev/null
cmake --build build/release -j"$jobs"

stage "Release tests"
ctest --test-dir build/release --output-on-failure -j"$jobs" --timeout 600

# The sanitizer builds are optimised lightly (-O1 -g1): they build in half the time of -O2 -g and
# still give usable stack traces.
sanitizer_flags=(-DCMAKE_BUILD_TYPE=None "-DCMAKE_C_FLAGS=-O1 -g1" "-DCMAKE_CXX_FLAGS=-O1 -g1")

stage "AddressSanitizer + UndefinedBehaviorSanitizer build"
cmake -S . -B build/asan -G Ninja "${sanitizer_flags[@]}" -DZUB_WERROR=ON \
  -DZUB_SANITIZE=address,undefined -DZUB_BUILD_BENCH=OFF >/dev/null
cmake --build build/asan -j"$jobs"

stage "Sanitizer tests"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/asan --output-on-failure -j"$jobs" --timeout 900 -LE realhost

stage "ThreadSanitizer build and tests"
cmake -S . -B build/tsan -G Ninja "${sanitizer_flags[@]}" -DZUB_WERROR=ON \
  -DZUB_SANITIZE=thread -DZUB_BUILD_BENCH=OFF >/dev/null
cmake --build build/tsan -j"$jobs" --target zub_tsan_tests
# Without address-space randomisation: older ThreadSanitizer runtimes fail on kernels that
# randomise with more bits than they know.
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 setarch "$(uname -m)" -R \
  ctest --test-dir build/tsan --output-on-failure -j"$jobs" --timeout 900 -L tsan

stage "Fuzzing (${fuzz_seconds} s per target)"
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZUB_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DZUB_BUILD_BENCH=OFF >/dev/null
cmake --build build/fuzz -j"$jobs" --target zub_fuzz_targets
"$root/scripts/fuzz.sh" build/fuzz "$fuzz_seconds"

stage "All tests passed"
