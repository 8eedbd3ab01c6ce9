#!/usr/bin/env bash
# The set-up step's three paths, as root and as a normal user alike:
#   - nothing missing: no apt-get, no sudo, at most one line;
#   - a package missing and no way to root: one line naming it and the
#     command to run as root, a failing status, no apt-get;
#   - a package missing and a way to root while another process holds the
#     package lists' lock: one line saying so, then the lists are updated
#     once the lock is free, and only the missing package is installed.
# apt-get and sudo are stand-ins that record their calls, except for the
# list update of the last path, which is the real apt-get working on a
# private, empty set of lists whose lock a helper holds as apt would.
# A missing package is one that a stand-in dpkg-query leaves out of the
# real one's answer.
#
# Usage: install_deps_test.sh INSTALL_DEPS_SCRIPT HOLD_LOCK_HELPER
set -euo pipefail

script="$1"
hold_lock="$2"
real_dpkg_query="$(command -v dpkg-query)"
real_apt_get="$(command -v apt-get)"

log() { echo "[install-deps test] $*" >&2; }
fail() {
    echo "[install-deps test] FAIL: $*" >&2
    for f in "$T"/out "$T"/calls; do
        [ -f "$f" ] && { echo "----- $(basename "$f") -----" >&2; cat "$f" >&2; }
    done
    exit 1
}

# e2e_wait_until, the waits on a deadline; nothing else of the end-to-end
# helpers is used.
source "$(dirname "$0")/../e2e/lib.sh"

HOLDER_PID=""
RUN_PID=""
T="$(mktemp -d /tmp/quillarn-install-deps-test.XXXXXX)"
cleanup() {
    local pid
    for pid in $HOLDER_PID $RUN_PID; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$T"
}
trap cleanup EXIT
# The no-root path runs as nobody when the test runs as root: everything it
# reads is in this world-readable folder.
chmod 755 "$T"
cp "$script" "$T/install-deps.sh"
chmod 755 "$T/install-deps.sh"
: >"$T/calls"
chmod 666 "$T/calls"

# Stand-ins. apt-get records its arguments; the list update goes to the real
# apt-get when APT_CONFIG points it at private lists, anything else succeeds
# without doing anything. sudo records and runs its command as it is.
mkdir "$T/shims"
cat >"$T/shims/apt-get" <<EOF
#!/usr/bin/env bash
echo "apt-get \$*" >>"$T/calls"
if [ -n "\${APT_CONFIG:-}" ] && [[ " \$* " == *" update "* ]]; then
    exec "$real_apt_get" "\$@"
fi
exit 0
EOF
cat >"$T/shims/sudo" <<EOF
#!/usr/bin/env bash
echo "sudo \$*" >>"$T/calls"
exec "\$@"
EOF
chmod 755 "$T/shims/apt-get" "$T/shims/sudo"

# dpkg-query as it is, but for the packages named in MISSING, which it
# leaves out of its answer as it does a package it has never heard of.
mkdir "$T/missing"
cat >"$T/missing/dpkg-query" <<EOF
#!/usr/bin/env bash
"$real_dpkg_query" "\$@" | grep -v -E "^(\${MISSING// /|}) " || true
EOF
chmod 755 "$T/missing/dpkg-query"

# A PATH without sudo: the folders of this one, mirrored by links, minus
# sudo, with the missing-package dpkg-query first.
mkdir "$T/nosudo"
IFS=: read -r -a path_dirs <<<"$PATH"
for dir in "${path_dirs[@]}"; do
    [ -d "$dir" ] || continue
    for tool in "$dir"/*; do
        name="${tool##*/}"
        [ -x "$tool" ] && [ ! -e "$T/nosudo/$name" ] && ln -s "$tool" "$T/nosudo/$name"
    done
done
rm -f "$T/nosudo/sudo" "$T/nosudo/dpkg-query"
ln -s "$T/missing/dpkg-query" "$T/nosudo/dpkg-query"

as_normal_user=()
[ "$(id -u)" -ne 0 ] || as_normal_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)

# --- nothing missing ------------------------------------------------------------
log "nothing missing, as $(id -un)"
status=0
PATH="$T/shims:$PATH" "$T/install-deps.sh" >"$T/out" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "exit status $status with nothing missing"
[ ! -s "$T/calls" ] || fail "with nothing missing it called: $(tr '\n' ';' <"$T/calls")"
[ "$(wc -l <"$T/out")" -le 1 ] || fail "with nothing missing it printed $(wc -l <"$T/out") lines"

# --- a package missing, no way to root ---------------------------------------------
log "sox missing, as a normal user without sudo"
status=0
"${as_normal_user[@]}" env PATH="$T/nosudo" MISSING=sox HOME=/tmp "$T/install-deps.sh" \
    >"$T/out" 2>&1 || status=$?
[ "$status" -ne 0 ] || fail "exit status 0 with sox missing and no way to root"
[ ! -s "$T/calls" ] || fail "without a way to root it called: $(tr '\n' ';' <"$T/calls")"
[ "$(wc -l <"$T/out")" -eq 1 ] || fail "$(wc -l <"$T/out") lines, not one"
grep -q 'sox' "$T/out" || fail "the line does not name sox"
grep -q 'as root, run: apt-get update && apt-get install --no-install-recommends sox$' "$T/out" ||
    fail "the line gives no command to run as root"

# --- a package missing, the package lists locked for a while ---------------------
log "xvfb and sox missing, as $(id -un), while another process holds the lists' lock"
mkdir -p "$T/apt/lists/partial" "$T/apt/cache/archives/partial" "$T/apt/sources.list.d"
: >"$T/apt/sources.list"
cat >"$T/apt/apt.conf" <<EOF
Dir::State::Lists "$T/apt/lists";
Dir::Cache "$T/apt/cache";
Dir::Etc::SourceList "$T/apt/sources.list";
Dir::Etc::SourceParts "$T/apt/sources.list.d";
EOF
"$hold_lock" "$T/apt/lists/lock" "$T/held" 60 &
HOLDER_PID=$!
e2e_wait_until 10 test -e "$T/held" || fail "the lock helper did not take the lock"
PATH="$T/shims:$T/missing:$PATH" MISSING="sox xvfb" APT_CONFIG="$T/apt/apt.conf" \
    "$T/install-deps.sh" >"$T/out" 2>&1 &
RUN_PID=$!
says_waiting() { grep -q 'waiting .* for the package manager' "$T/out"; }
e2e_wait_until 30 says_waiting || fail "no line about waiting for the lock"
# Still waiting, not failed, and nothing installed while the lists are held.
kill -0 "$RUN_PID" 2>/dev/null || fail "the install step ended while the lock was held"
! grep -q ' install ' "$T/calls" || fail "it installed before the lists were updated"
kill "$HOLDER_PID"
wait "$HOLDER_PID" 2>/dev/null || true
HOLDER_PID=""
run_ended() { ! kill -0 "$RUN_PID" 2>/dev/null; }
e2e_wait_until 60 run_ended || fail "the install step did not end once the lock was free"
status=0
wait "$RUN_PID" || status=$?
RUN_PID=""
[ "$status" -eq 0 ] || fail "exit status $status after the lock was let go"
[ "$(grep -c 'waiting .* for the package manager' "$T/out")" -eq 1 ] ||
    fail "the wait was said more than once"
updates="$(grep -c '^apt-get .* update$' "$T/calls" || true)"
[ "$updates" -ge 2 ] || fail "the list update was tried $updates times, not again after the wait"
[ "$(tail -n 1 "$T/calls")" = \
    "apt-get -o DPkg::Lock::Timeout=600 -o Acquire::Retries=3 install -y --no-install-recommends xvfb sox" ] ||
    fail "the last call is not the install of just the missing packages"
if [ "$(id -u)" -eq 0 ]; then
    ! grep -q '^sudo' "$T/calls" || fail "root went through sudo"
else
    [ "$(grep -c '^sudo' "$T/calls")" -eq "$((updates + 1))" ] ||
        fail "a normal user's apt-get did not go through sudo every time"
fi
log "all paths held"
