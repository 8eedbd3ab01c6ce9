#!/usr/bin/env bash
# The real program started while its sound server is frozen (SIGSTOP), a
# private PulseAudio and then a private JACK server: the window comes up
# within seconds, with one line saying that the audio system did not
# answer; a stop signal ends the program within seconds with status 0,
# whether it comes once the window is up, before any window, or after the
# server thawed.
# Arguments: the program, then the JACK tone client (its probe tells when a
# JACK server answers).
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
tone_client="${2:-}"
[ -x "$tone_client" ] || e2e_fail "no tone client at '$tone_client'"

no_answer_line="the audio system did not answer within 3 s, going on without sound"

# The cleanup wakes a server left frozen, should a check fail meanwhile.
frozen_pid=""

# The server of each kind: start, its pid, whether it answers, stop.
pulse_start() { e2e_start_pulse; }
pulse_pid() { echo "$E2E_PULSE_PID"; }
pulse_answers() { pactl info >/dev/null 2>&1; }
pulse_stop() { e2e_stop_pulse; }
# Only JACK can give the program an input in the JACK rows.
jack_start() {
    export PULSE_SERVER=unix:/nonexistent
    e2e_start_jack "$tone_client" --probe
}
jack_pid() { echo "$E2E_JACK_PID"; }
jack_answers() { "$tone_client" --probe; }
jack_stop() { e2e_stop_jack; }

freeze() {
    frozen_pid="$("${server}_pid")"
    [ -n "$frozen_pid" ] || e2e_fail "no pid of the $server server"
    kill -STOP "$frozen_pid"
}
thaw() {
    kill -CONT "$frozen_pid"
    frozen_pid=""
}

# launch: starts the program in the background, its output in a log of its
# own; does not wait for the window.
launch() {
    E2E_APP_LOG="$E2E_TMP/program-$server-$1.log"
    (cd "$E2E_TMP" && exec "$E2E_BIN") >"$E2E_APP_LOG" 2>&1 &
    E2E_APP_PID=$!
    E2E_PIDS+=("$E2E_APP_PID")
    start_ns=$(date +%s%N)
}

# window_and_line: the window comes up within seconds (the library is given
# 3 s), and the line says why there is no sound, once.
window_and_line() {
    e2e_wait_until 20 e2e_window_found || e2e_fail "no window within 20 s of the start"
    e2e_log "window $((($(date +%s%N) - start_ns) / 1000000)) ms after the start"
    e2e_expect_log "$no_answer_line"
    [ "$(e2e_log_count "$no_answer_line")" -eq 1 ] || e2e_fail "the line was not said once"
}

sigterm_ends_it() {
    local sent
    sent=$(date +%s%N)
    kill -TERM "$E2E_APP_PID"
    e2e_ends_within 5 "SIGTERM ($1)" "$sent"
}

for server in pulse jack; do
    e2e_log "section: $server frozen before the start"
    "${server}_start"
    freeze

    # The window comes up without sound, and SIGTERM ends it.
    launch window
    window_and_line
    e2e_wait_for_frame
    sigterm_ends_it "the window up, the $server server frozen"

    # SIGTERM during the wait for the library, before any window.
    launch early
    # The scenario itself: the signal comes one second into the start.
    sleep 1
    e2e_window_found && e2e_log "note: the window was up already after 1 s"
    sigterm_ends_it "1 s into the start, the $server server frozen"
    ! grep -qF "$no_answer_line" "$E2E_APP_LOG" || e2e_fail "the stop waited out the limit"

    # The server thaws while the program runs without it: the late answer
    # changes nothing, and the program still draws and quits.
    launch thawed
    window_and_line
    thaw
    e2e_wait_until 30 "${server}_answers" || e2e_fail "the $server server does not answer after the thaw"
    e2e_wait_for_frame
    e2e_screen_changes_after d
    e2e_alive || e2e_fail "program died after the $server server thawed"
    sigterm_ends_it "the $server server thawed"

    "${server}_stop"
    unset PULSE_SERVER PULSE_RUNTIME_PATH
done
e2e_log "ok"
