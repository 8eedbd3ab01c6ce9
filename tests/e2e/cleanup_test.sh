#!/usr/bin/env bash
# The end-to-end scripts' own cleanup. A script that started a display, a
# PulseAudio, a tone player, a JACK server, a JACK client and the program,
# then froze its PulseAudio, has ended all of them before its folder is
# removed, and leaves none running and no folder behind, whether its checks
# passed or one failed. Its JACK server takes 1.5 s to leave, as a server
# on a busy machine can, and its first PulseAudio dies without cleaning up,
# as one that aborts on its way out does, before a second one starts. A folder that cannot be removed is named on stderr
# once, and does not fail a script whose checks passed.
# Arguments: the program, then the JACK tone client.
source "$(dirname "$0")/lib.sh"
binary="$1"
tone_client="${2:-}"
[ -x "$binary" ] || e2e_fail "no program at '$binary'"
[ -x "$tone_client" ] || e2e_fail "no tone client at '$tone_client'"

work="$(mktemp -d /tmp/quillarn-cleanup.XXXXXX)"
report="$work/report"
# Should a check below fail, whatever the script left is ended here.
left_pids=()
cleanup_test_cleanup() {
    e2e_end_processes 10 "${left_pids[@]:-}" || true
    rm -rf "$work"
}
trap cleanup_test_cleanup EXIT

# The script under test: starts one of everything, writes down what it
# started, freezes its PulseAudio, as a test that fails during a freeze
# leaves it, then ends as its MODE says.
cat >"$work/script.sh" <<EOF
source "$(cd "$(dirname "$0")" && pwd)/lib.sh"
e2e_init "\$1"
# A daemon that dies without cleaning up leaves its pid file; the next start
# must still succeed.
e2e_start_pulse
kill -KILL "\$E2E_PULSE_PID"
e2e_wait_until 10 e2e_pid_gone "\$E2E_PULSE_PID" || e2e_fail "the killed pulseaudio stays"
e2e_start_pulse
e2e_play_tone 440 120
e2e_start_jack "\$2" --probe
"\$2" 440 0.5 "Quillarn:inport 0" 120 >"\$E2E_TMP/tone.log" 2>&1 &
E2E_PIDS+=(\$!)
e2e_start_app
{
    echo "folder \$E2E_TMP"
    for dir in "\${E2E_JACK_DIRS[@]}"; do echo "folder \$dir"; done
    for pid in "\$E2E_XVFB_PID" "\$E2E_PULSE_PID" "\${E2E_JACK_PIDS[@]}" "\${E2E_PIDS[@]}"; do
        echo "pid \$pid \$(cat /proc/\$pid/comm)"
    done
} >"$report"
kill -STOP "\$E2E_PULSE_PID"
[ "\$3" != fail ] || e2e_fail "a planted failure"
EOF

# The script's rm, in front of the real one. Asked to remove the script's
# folder, it first writes down which of the started processes still run (a
# server still on its way out can write into the folder meanwhile); in the
# stuck case it then fails, as rm does when that happens.
mkdir "$work/shim"
cat >"$work/shim/rm" <<'EOF'
#!/bin/sh
for arg; do
    case "$arg" in /tmp/quillarn-e2e.*)
        awk '$1 == "pid" { print $2, $3 }' "$CLEANUP_REPORT" 2>/dev/null |
            while read -r pid name; do
                if kill -0 "$pid" 2>/dev/null &&
                    ! grep -q '^State:.*Z' "/proc/$pid/status" 2>/dev/null; then
                    echo "$name ($pid)" >>"$CLEANUP_REPORT.running"
                fi
            done
        if [ -n "$CLEANUP_STUCK" ]; then
            echo "rm: cannot remove '$arg': Directory not empty" >&2
            exit 1
        fi ;;
    esac
done
exec /bin/rm "$@"
EOF

# The script's jackd: the real server, which it ends 1.5 s after it was
# asked to end itself.
cat >"$work/shim/jackd" <<'EOF'
#!/usr/bin/env bash
real="$(PATH="${PATH#*:}" command -v jackd)"
[ "${1:-}" != -l ] || exec "$real" "$@"
"$real" "$@" &
server=$!
trap 'sleep 1.5; kill -TERM "$server"; wait "$server"; exit' TERM
wait "$server"
EOF
chmod +x "$work/shim/rm" "$work/shim/jackd"

# MODE STATUS FOLDER_LEFT
cases=(
    "pass 0 no"
    "fail 1 no"
    "stuck 0 yes"
)
for row in "${cases[@]}"; do
    read -r mode expected_status folder_left <<<"$row"
    e2e_log "case $mode"
    rm -f "$report" "$report.running"
    stuck=""
    [ "$mode" != stuck ] || stuck=1
    set +e
    env -u DISPLAY PATH="$work/shim:$PATH" CLEANUP_REPORT="$report" CLEANUP_STUCK="$stuck" \
        bash "$work/script.sh" "$binary" "$tone_client" "$mode" 2>"$work/stderr-$mode"
    status=$?
    set -e
    [ -s "$report" ] ||
        e2e_fail "$mode: the script ended before it started everything: $(tail -n 20 "$work/stderr-$mode")"

    left_pids=()
    left=""
    while read -r kind what name; do
        [ "$kind" = pid ] && ! e2e_pid_gone "$what" || continue
        left_pids+=("$what")
        left+=" $name ($what)"
    done <"$report"
    [ -z "$left" ] || e2e_fail "$mode: still running after the script exited:$left"
    [ ! -s "$report.running" ] ||
        e2e_fail "$mode: still running when the folder was removed: $(tr '\n' ' ' <"$report.running")"
    [ "$status" -eq "$expected_status" ] ||
        e2e_fail "$mode: exit status $status, not $expected_status: $(tail -n 20 "$work/stderr-$mode")"

    tmp="$(awk '$1 == "folder" { print $2; exit }' "$report")"
    while read -r kind what _; do
        [ "$kind" = folder ] && [ "$what" != "$tmp" ] || continue
        [ ! -e "$what" ] || e2e_fail "$mode: the JACK server's folder $what is left"
    done <"$report"
    if [ "$folder_left" = yes ]; then
        [ -d "$tmp" ] || e2e_fail "$mode: the folder went although rm failed"
        said=$(grep -c "could not remove $tmp" "$work/stderr-$mode" || true)
        [ "$said" -eq 1 ] || e2e_fail "$mode: the folder left behind was named $said times on stderr"
        rm -rf "$tmp"
    else
        [ ! -e "$tmp" ] || e2e_fail "$mode: the folder $tmp is left"
    fi
done
e2e_log ok
