#!/usr/bin/env bash
# Installs the Debian 12 packages that Quillarn needs to build, run and test.
# Safe to run again. Uses sudo when not run as root.
set -euo pipefail

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi

PACKAGES=(
    # build
    build-essential cmake pkg-config
    # kit backends
    libfftw3-dev librtaudio-dev libpoco-dev
    libglfw3-dev libx11-dev libglew-dev libglu1-mesa-dev libgl1-mesa-dev libgl1-mesa-dri libglm-dev
    libimgui-dev libfreetype-dev libfontconfig-dev fonts-dejavu-core
    libgtk-3-dev
    # tests and benchmarks
    libgtest-dev libgmock-dev libbenchmark-dev libassimp-dev
    clang libclang-rt-14-dev
    # the real program under a virtual display with a private sound server
    xvfb xauth x11-utils xdotool imagemagick pulseaudio pulseaudio-utils sox procps locales
    # and a JACK server; jackd1, since jackd2 would remove the libjack-dev
    # (JACK1) that librtaudio-dev depends on
    jackd1
)

# A fresh Debian machine may be upgrading itself in the background: wait for
# its package lock rather than fail, and retry a download that drops.
APT_OPTIONS=(-o DPkg::Lock::Timeout=600 -o Acquire::Retries=3)
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get "${APT_OPTIONS[@]}" update
$SUDO apt-get "${APT_OPTIONS[@]}" install -y --no-install-recommends "${PACKAGES[@]}"
