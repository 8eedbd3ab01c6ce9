#!/usr/bin/env bash
# The unit tests again under AddressSanitizer + UndefinedBehaviorSanitizer,
# the audio hand-off, input-loss, input-stall and input-hang tests under
# ThreadSanitizer, and a bounded fuzz run of the settings loader. Any
# sanitizer report fails the run.
#
# Build folders: build-asan and build-tsan (QUILLARN_ASAN_BUILD and
# QUILLARN_TSAN_BUILD override them). QUILLARN_JOBS sets the parallelism
# (default: the core count, at most 4). QUILLARN_FUZZ_SECONDS bounds the
# fuzz run (default 60; 0 skips it).
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"

jobs="${QUILLARN_JOBS:-$(nproc)}"
[ "$jobs" -gt 4 ] && jobs=4
asan_build="${QUILLARN_ASAN_BUILD:-build-asan}"
tsan_build="${QUILLARN_TSAN_BUILD:-build-tsan}"
fuzz_seconds="${QUILLARN_FUZZ_SECONDS:-60}"

# ctest counts a sanitizer abort as a failed test, but a report from a
# process that still exits 0 (a leak report after a death test's child, a
# sanitizer told not to halt) would pass: every report is also looked for
# in the test log.
reports='ERROR: (Address|Leak|Thread)Sanitizer|WARNING: ThreadSanitizer|runtime error:'

echo "== unit tests under ASan + UBSan ($asan_build)"
cmake -S . -B "$asan_build" -DCMAKE_BUILD_TYPE=Debug -DQUILLARN_SANITIZE=ON \
    -DQUILLARN_BUILD_BENCH=OFF >/dev/null
cmake --build "$asan_build" -j"$jobs"
# System libraries (fontconfig's caches, glibc's locale names) keep a few
# blocks for the life of the process; lsan-suppressions.txt names them, and
# only them.
#
# intercept_tls_get_addr=0: the runtimes of GCC 13 and LLVM 16 and older
# mistake some of glibc's dynamic TLS blocks for those of glibc 2.19 and
# hand the leak checker a bogus range, whose scan at exit crashes its
# tracer ("Tracer caught signal 11"). The GL tests load Mesa's software
# renderer, and with it libLLVM, whose threads reach their thread-locals
# through __tls_get_addr. Since glibc 2.25 those blocks are plain heap
# blocks reached from the threads' static TLS, so leaks in them are still
# found without the interceptor. The flag can go once the compiler's
# runtime is that of GCC 14 or LLVM 17 or later.
status=0
(cd "$asan_build" &&
    ASAN_OPTIONS=abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:intercept_tls_get_addr=0 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    LSAN_OPTIONS="suppressions=$root/scripts/lsan-suppressions.txt:print_suppressions=0" \
        ctest --output-on-failure -j"$jobs" -L unit) || status=1
if grep -Eq "$reports" "$asan_build/Testing/Temporary/LastTest.log"; then
    echo "sanitizer reports in $asan_build/Testing/Temporary/LastTest.log:" >&2
    grep -E "$reports" "$asan_build/Testing/Temporary/LastTest.log" | sort | uniq -c >&2
    status=1
fi
[ "$status" -eq 0 ] || { echo "== ASan + UBSan: FAILED" >&2; exit 1; }

echo "== audio hand-off, input loss, stalls and hangs under TSan ($tsan_build)"
cmake -S . -B "$tsan_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLARN_TSAN=ON \
    -DQUILLARN_BUILD_BENCH=OFF >/dev/null
cmake --build "$tsan_build" -j"$jobs" --target handoff_test audio_loss_test audio_stall_test audio_hang_test
(cd "$tsan_build" && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    ctest --output-on-failure -R 'Handoff|InputLoss|InputStall|InputHang') || status=1
if grep -Eq "$reports" "$tsan_build/Testing/Temporary/LastTest.log"; then
    grep -E "$reports" "$tsan_build/Testing/Temporary/LastTest.log" | sort | uniq -c >&2
    status=1
fi
[ "$status" -eq 0 ] || { echo "== TSan: FAILED" >&2; exit 1; }

if [ -x scripts/fuzz-settings.sh ] && [ "$fuzz_seconds" -gt 0 ]; then
    echo "== settings loader fuzz run (${fuzz_seconds} s)"
    scripts/fuzz-settings.sh "$fuzz_seconds"
fi
echo "== sanitizers: all clean"
