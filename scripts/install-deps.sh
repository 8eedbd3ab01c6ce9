#!/usr/bin/env bash
# Installs those of the Debian 12 packages that Quillarn needs to build, run
# and test which are not installed yet. Safe to run again: with nothing
# missing it says nothing and needs neither the network nor root. Missing
# packages are installed as root, or through sudo for a normal user; a
# normal user without sudo is told what to run as root, and the script
# fails.
set -euo pipefail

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

# How long to wait for another package manager (a fresh machine's daily
# list refresh or upgrade, a second set-up run) to let go of its locks.
LOCK_WAIT_SECONDS=600

say() { echo "install-deps: $*" >&2; }

# The packages dpkg does not know as installed: the second letter of the
# status is 'i' only for an installed package, and a package dpkg has never
# heard of is not listed at all.
missing_packages() {
    local -A installed=()
    local name status package
    while read -r name status; do
        [[ "$status" == ?i* ]] && installed["$name"]=1
    done < <(dpkg-query -W -f='${Package} ${db:Status-Abbrev}\n' "${PACKAGES[@]}" 2>/dev/null || true)
    for package in "${PACKAGES[@]}"; do
        [ -n "${installed[$package]:-}" ] || echo "$package"
    done
}

mapfile -t MISSING < <(missing_packages)
[ "${#MISSING[@]}" -gt 0 ] || exit 0

AS_ROOT=()
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
        say "missing Debian packages: ${MISSING[*]}; as root, run:" \
            "apt-get update && apt-get install --no-install-recommends ${MISSING[*]}"
        exit 1
    fi
    AS_ROOT=(sudo)
fi

# dpkg's own lock is waited for by apt-get itself (DPkg::Lock::Timeout), and
# a download that drops is retried; the locks on the package lists and the
# download folder are not waited for by apt-get, so apt_get does.
APT_OPTIONS=(-o "DPkg::Lock::Timeout=$LOCK_WAIT_SECONDS" -o Acquire::Retries=3)
APT_ERRORS="$(mktemp)"
trap 'rm -f "$APT_ERRORS"' EXIT

# apt_get ARGS...: apt-get as root, tried again every 2 s while another
# process holds one of its locks, for up to LOCK_WAIT_SECONDS. Its messages
# are in English (LC_ALL=C), so that a held lock can be told from a failure.
apt_get() {
    local deadline=$((SECONDS + LOCK_WAIT_SECONDS)) said="" status
    while :; do
        status=0
        "${AS_ROOT[@]}" env LC_ALL=C DEBIAN_FRONTEND=noninteractive \
            apt-get "${APT_OPTIONS[@]}" "$@" 2>"$APT_ERRORS" || status=$?
        if [ "$status" -eq 0 ] || ! grep -q '^E: Could not get lock' "$APT_ERRORS" ||
            [ "$SECONDS" -ge "$deadline" ]; then
            cat "$APT_ERRORS" >&2
            return "$status"
        fi
        if [ -z "$said" ]; then
            say "waiting up to $((LOCK_WAIT_SECONDS / 60)) min for the package manager:" \
                "$(grep -m1 '^E: Could not get lock' "$APT_ERRORS" | sed 's/^E: //')"
            said=1
        fi
        sleep 2
    done
}

say "installing the missing Debian packages: ${MISSING[*]}"
apt_get update
apt_get install -y --no-install-recommends "${MISSING[@]}"
