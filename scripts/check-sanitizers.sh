#!/usr/bin/env bash
# The unit tests again under AddressSanitizer + UndefinedBehaviorSanitizer,
# the audio hand-off test under ThreadSanitizer, and a bounded fuzz run of
# the settings loader. Any sanitizer report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="$(nproc)"

echo "== unit tests under ASan + UBSan"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DQUILLARN_SANITIZE=ON \
    -DQUILLARN_BUILD_BENCH=OFF >/dev/null
cmake --build build-asan -j"$jobs"
# Mesa and fontconfig keep allocations alive until exit; leaks are checked
# in our own code through the unit label, which opens no GL context.
(cd build-asan &&
    ASAN_OPTIONS=abort_on_error=1:detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        ctest --output-on-failure -j"$jobs" -L unit)

echo "== audio hand-off under TSan"
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLARN_TSAN=ON \
    -DQUILLARN_BUILD_BENCH=OFF >/dev/null
cmake --build build-tsan -j"$jobs" --target handoff_test
(cd build-tsan && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    ctest --output-on-failure -R 'Handoff')

if [ -x scripts/fuzz-settings.sh ]; then
    echo "== settings loader fuzz run"
    scripts/fuzz-settings.sh 60
fi
