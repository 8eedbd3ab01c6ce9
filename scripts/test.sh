#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test: unit tests, the GL
# tests under a private Xvfb, the end-to-end tests of the real program, then
# the sanitizer, race-detector and fuzz runs (QUILLARN_QUICK=1 skips those).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh

# GL tests need a display; give them a private one when there is none.
# Xvfb picks a free display number itself and writes it once it listens;
# a busy machine may take seconds for that.
XVFB_PID=""
XVFB_DIR=""
cleanup() {
    if [ -n "$XVFB_PID" ]; then
        kill "$XVFB_PID" 2>/dev/null || true
        local end=$((SECONDS + 10))
        while kill -0 "$XVFB_PID" 2>/dev/null && [ "$SECONDS" -lt "$end" ]; do sleep 0.1; done
        kill -KILL "$XVFB_PID" 2>/dev/null || true
        wait "$XVFB_PID" 2>/dev/null || true
    fi
    [ -z "$XVFB_DIR" ] || rm -rf "$XVFB_DIR" 2>/dev/null || true
}
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
    XVFB_DIR="$(mktemp -d /tmp/quillarn-test-xvfb.XXXXXX)"
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$XVFB_DIR/display" \
        >"$XVFB_DIR/log" 2>&1 &
    XVFB_PID=$!
    end=$((SECONDS + 60))
    until [ -s "$XVFB_DIR/display" ]; do
        if ! kill -0 "$XVFB_PID" 2>/dev/null || [ "$SECONDS" -ge "$end" ]; then
            echo "Xvfb did not start: $(cat "$XVFB_DIR/log")" >&2
            exit 1
        fi
        sleep 0.1
    done
    export DISPLAY=":$(tr -dc 0-9 <"$XVFB_DIR/display")"
fi

(cd build && ctest --output-on-failure -j"$(nproc)")

if [ "${QUILLARN_QUICK:-0}" != "1" ]; then
    scripts/check-sanitizers.sh
fi
