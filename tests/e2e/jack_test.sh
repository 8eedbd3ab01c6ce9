#!/usr/bin/env bash
# The real program recording through a private JACK server, with no other
# sound server to fall back on: a tone grows the form; the server ending
# stops the growth and is said once, and the program goes on drawing; a
# frozen server silences the analysis, also when it freezes a dozen blocks
# into the sound, and neither Escape nor SIGTERM may then hang the program
# on its way out, while a second stop signal ends it at once.
# Arguments: the program, then the tone client (quillarn_jack_tone).
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
tone_client="${2:-}"
[ -x "$tone_client" ] || e2e_fail "no tone client at '$tone_client'"

# Only JACK can give the program an input (there is no sound card either).
export PULSE_SERVER=unix:/nonexistent

# 439.453125 Hz is exactly bin 150 of the program's 16384-point transform at
# 48000 Hz.
tone_freq=439.453125
input_port="Quillarn:inport 0"
lost_line="lost the audio input, going on without sound: "
stall_line="the audio input stalled: no sound for 0.5 s"
quit_warning="the audio library did not stop its stream within 2 s"

# start_server: a fresh JACK server, probed by the tone client.
start_server() { e2e_start_jack "$tone_client" --probe; }

# start_tone [SERVER_PID STOP_MS]: the tone client plays into the program's
# input port once the program has registered it (the server must run
# already); given a server, it freezes it STOP_MS after connecting.
tone_log=""
start_tone() {
    tone_log="$E2E_TMP/tone-$JACK_DEFAULT_SERVER.log"
    "$tone_client" "$tone_freq" 0.5 "$input_port" 60 "$@" >"$tone_log" 2>&1 &
    E2E_PIDS+=($!)
}
tone_connected() { grep -q '^quillarn_jack_tone: playing' "$tone_log"; }
tone_froze_server() { grep -q '^quillarn_jack_tone: froze process' "$tone_log"; }

# grown_run: the program starts with the tone playing into it, the tone
# reaches its input port and the form grows. Each run logs to a file of its
# own, kept for a look after a failure.
grown_run() {
    start_tone
    E2E_APP_LOG="$E2E_TMP/program-$JACK_DEFAULT_SERVER.log"
    e2e_start_app
    e2e_wait_until 60 tone_connected ||
        e2e_fail "the tone never reached '$input_port': $(cat "$tone_log")"
    e2e_wait_until 60 e2e_mesh_shows || e2e_fail "no mesh from the tone ($E2E_PIXELS red pixels)"
}

# form_stays WHEN [EMPTY_TOO]: two exports some seconds apart hold the same
# vertices; the first must hold some, unless EMPTY_TOO is given.
form_stays() {
    local first second
    first=$(e2e_export_vertices)
    [ "$first" -gt 0 ] || [ -n "${2:-}" ] || e2e_fail "the first export $1 holds no vertices"
    # A measurement over time, not a wait for a condition.
    sleep 3
    second=$(e2e_export_vertices)
    e2e_log "vertices in the exports $1: $first, then $second"
    [ "$second" -eq "$first" ] || e2e_fail "the form grew $1: $first, then $second"
}

# ends_within_5s START_NS HOW: after HOW was sent to the program, it ends
# within 5 s with status 0 (the library is given up on after 2 s), and says
# that it left the stream behind.
ends_within_5s() {
    e2e_ends_within 5 "$2" "$1"
    grep -qF "$quit_warning" "$E2E_APP_LOG" || e2e_fail "no line with: $quit_warning"
}

# --- recording through JACK -------------------------------------------------------
e2e_log "section: the program records a tone through JACK"
e2e_write_settings Show_Debug=0
start_server
grown_run
e2e_expect_log "(default in)"

# --- the server ends ----------------------------------------------------------------
e2e_log "section: the JACK server ends while the program runs"
e2e_stop_jack
e2e_alive || e2e_fail "program died when the JACK server ended"
e2e_expect_log "$lost_line"
form_stays "after the server ended"
lines=$(e2e_log_count "$lost_line")
[ "$lines" -eq 1 ] || e2e_fail "the loss was said $lines times"
e2e_screen_changes_after d
e2e_stop_app TERM
[ "$E2E_APP_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_APP_STATUS after SIGTERM"

# --- a frozen server, then Escape -------------------------------------------------
e2e_log "section: the JACK server freezes, then Escape"
start_server
grown_run
e2e_freeze_jack
e2e_expect_log "$stall_line"
form_stays "while the server is frozen"
! grep -qF "$lost_line" "$E2E_APP_LOG" || e2e_fail "a frozen server was taken for a lost input"
start_ns=$(date +%s%N)
e2e_key Escape
ends_within_5s "$start_ns" Escape
e2e_thaw_jack
e2e_stop_jack

# --- a frozen server, then SIGTERM ------------------------------------------------
e2e_log "section: the JACK server freezes, then SIGTERM"
start_server
grown_run
e2e_freeze_jack
start_ns=$(date +%s%N)
kill -TERM "$E2E_APP_PID"
ends_within_5s "$start_ns" SIGTERM
e2e_thaw_jack
e2e_stop_jack

# --- a frozen server, then two stop signals -----------------------------------------
# The first one's way out waits up to 2 s for the frozen server; the second
# one does not wait. Two different signals, so that neither is merged into
# the other while both are pending.
e2e_log "section: the JACK server freezes, then SIGTERM and SIGINT"
start_server
grown_run
e2e_freeze_jack
start_ns=$(date +%s%N)
kill -TERM "$E2E_APP_PID"
kill -INT "$E2E_APP_PID"
e2e_wait_until 5 e2e_gone || e2e_fail "program still running 5 s after two stop signals"
e2e_log "program gone $((($(date +%s%N) - start_ns) / 1000000)) ms after two stop signals"
set +e
wait "$E2E_APP_PID"
E2E_APP_STATUS=$?
set -e
[ "$E2E_APP_STATUS" -eq 130 ] || [ "$E2E_APP_STATUS" -eq 143 ] ||
    e2e_fail "exit status $E2E_APP_STATUS after two stop signals, not that of the second"
! grep -qF "$quit_warning" "$E2E_APP_LOG" || e2e_fail "the second stop signal waited for the stream"
e2e_thaw_jack
e2e_stop_jack

# --- a server that freezes in the first moments of sound --------------------------
# The tone reaches the program's input within milliseconds of its port
# showing, and the tone client freezes the server 60 ms later, a dozen
# blocks in: the analysis must not go on hearing those blocks for ever.
e2e_log "section: the JACK server freezes a dozen blocks into the sound"
start_server
start_tone "$E2E_JACK_PID" 60
E2E_APP_LOG="$E2E_TMP/program-early-$JACK_DEFAULT_SERVER.log"
e2e_start_app
e2e_wait_until 60 tone_froze_server || e2e_fail "the tone client did not freeze the server: $(cat "$tone_log")"
# The stall limit (0.5 s) and a few frames pass before the first export, so
# that the form may still grow only from then on.
sleep 1
form_stays "after a freeze in the first blocks" empty-too
! grep -qF "$lost_line" "$E2E_APP_LOG" || e2e_fail "a frozen server was taken for a lost input"
e2e_thaw_jack
e2e_stop_app TERM
[ "$E2E_APP_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_APP_STATUS after SIGTERM"
e2e_stop_jack
e2e_log "ok"
