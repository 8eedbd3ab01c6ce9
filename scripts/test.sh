#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test (unit, GL and
# end-to-end). Tests that need a display get a private Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
cd build
ctest --output-on-failure -j"$(nproc)"
