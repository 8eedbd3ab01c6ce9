#!/usr/bin/env bash
# Builds the settings-loader fuzz target and runs it for a bounded time,
# seeded with the default settings file.
# Usage: scripts/fuzz-settings.sh [SECONDS]   (default 60)
# QUILLARN_FUZZ_BUILD names the build folder (default build-fuzz).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
build="${QUILLARN_FUZZ_BUILD:-build-fuzz}"

libfuzzer=OFF
compiler=()
if command -v clang++ >/dev/null 2>&1; then
    # libFuzzer ships with clang's runtime; without it, fall back to the
    # target's own mutation loop.
    if echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' |
        clang++ -x c++ -fsanitize=fuzzer - -o /dev/null 2>/dev/null; then
        libfuzzer=ON
    fi
    compiler=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
fi

cmake -S tests/fuzz -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${compiler[@]}" \
    -DQUILLARN_FUZZ_LIBFUZZER="$libfuzzer" >/dev/null
cmake --build "$build" -j4 --target settings_fuzz

corpus="$build/corpus"
mkdir -p "$corpus"
cp tests/data/settings/*.xml "$corpus/"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
if [ "$libfuzzer" = ON ]; then
    # Crashes land in the build folder, not in the source tree.
    "$build/settings_fuzz" -max_total_time="$seconds" -max_len=8192 -timeout=10 \
        -rss_limit_mb=2048 -artifact_prefix="$build/" -print_final_stats=1 \
        -dict=tests/fuzz/settings.dict "$corpus"
else
    "$build/settings_fuzz" -max_total_time="$seconds" "$corpus"
fi
