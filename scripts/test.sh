#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test: unit tests, the GL
# tests under a private Xvfb, the end-to-end tests of the real program, then
# the sanitizer, race-detector and fuzz runs (QUILLARN_QUICK=1 skips those).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh

# GL tests need a display; give them a private one when there is none.
XVFB_PID=""
cleanup() { [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true; }
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
    for n in $(seq 60 89); do
        if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
            Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
            XVFB_PID=$!
            for _ in $(seq 1 100); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.05; done
            export DISPLAY=":$n"
            break
        fi
    done
fi

(cd build && ctest --output-on-failure -j"$(nproc)")

if [ "${QUILLARN_QUICK:-0}" != "1" ]; then
    scripts/check-sanitizers.sh
fi
