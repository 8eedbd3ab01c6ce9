#!/usr/bin/env bash
# Shared helpers for the end-to-end tests: a private X display (Xvfb), a
# private PulseAudio with a null sink as the default input, a copy of the
# program in its own folder (so that tests never share a data folder), and
# screenshots. Source it, call e2e_init "$1" with the built binary, and the
# EXIT trap cleans up only what the test started.

set -euo pipefail

# What the test started, for the cleanup to end: its clients (the program,
# tone players), its sound servers and its display.
E2E_PIDS=()
E2E_PULSE_PID=""
E2E_PULSE_DIR=""
E2E_XVFB_PID=""

e2e_log() { echo "[e2e] $*" >&2; }
e2e_fail() {
    echo "[e2e] FAIL: $*" >&2
    if [ -n "${E2E_APP_LOG:-}" ] && [ -f "$E2E_APP_LOG" ]; then
        echo "----- program output (last 40 lines) -----" >&2
        tail -n 40 "$E2E_APP_LOG" >&2 || true
    fi
    exit 1
}

# e2e_wait_until SECONDS COMMAND...: runs COMMAND every 0.2 s until it
# succeeds; returns 1 if SECONDS pass first. The program, the display and the
# sound server are other processes: on a busy machine they take their time,
# so every wait is for a condition on a generous deadline, never a bare sleep.
e2e_wait_until() {
    local limit="$1"
    shift
    local end=$((SECONDS + limit))
    until "$@"; do
        [ "$SECONDS" -lt "$end" ] || return 1
        sleep 0.2
    done
}

# e2e_pid_gone PID: the process has ended. A daemon the test started (the
# private PulseAudio) is no child of the script; where nothing reaps
# orphans, its corpse stays behind as a zombie, which no longer runs.
e2e_pid_gone() {
    kill -0 "$1" 2>/dev/null || return 0
    [ "$(sed -n 's/^State:[[:space:]]*\(.\).*/\1/p' "/proc/$1/status" 2>/dev/null)" = Z ]
}

# e2e_all_gone PID...: every one of the processes has ended.
e2e_all_gone() {
    local pid
    for pid in "$@"; do
        [ -z "$pid" ] || e2e_pid_gone "$pid" || return 1
    done
    return 0
}

# e2e_end_processes SECONDS PID...: wakes the processes, should a test have
# frozen one, asks them to end with SIGTERM and waits for them; whatever is
# still there after SECONDS is killed and waited for once more. Children of
# the script are reaped. Returns 1 if even SIGKILL leaves one behind.
e2e_end_processes() {
    local seconds="$1" pid
    shift
    for pid in "$@"; do
        [ -n "$pid" ] || continue
        kill -CONT "$pid" 2>/dev/null || true
        kill -TERM "$pid" 2>/dev/null || true
    done
    if ! e2e_wait_until "$seconds" e2e_all_gone "$@"; then
        for pid in "$@"; do
            [ -n "$pid" ] && ! e2e_pid_gone "$pid" || continue
            e2e_log "$(cat "/proc/$pid/comm" 2>/dev/null) (pid $pid) ignored SIGTERM for $seconds s; killing it"
            kill -KILL "$pid" 2>/dev/null || true
        done
        e2e_wait_until 10 e2e_all_gone "$@" || return 1
    fi
    for pid in "$@"; do
        [ -z "$pid" ] || wait "$pid" 2>/dev/null || true
    done
}

# e2e_remove DIR: removes a folder the test made. One that cannot be removed
# is named on stderr and left: the test's own checks decide its status. A
# test that failed while it kept a folder read-only to its owner (the
# unwritable data folder, for a normal user) leaves nothing behind either.
e2e_remove() {
    chmod -R u+w "$1" 2>/dev/null || true
    rm -rf "$1" 2>/dev/null || e2e_log "could not remove $1; it is left behind"
}

# The EXIT trap: ends everything the test started, last what the others need
# (the program and the tone players before the sound servers, those before
# the display), then removes the test's folders. It runs under set -e and
# must not turn a passing test into a failed one, nor a failed one into a
# passing one, so no command in it may fail.
e2e_cleanup() {
    local pid dir
    # A client cannot end while its server is frozen: wake the servers first.
    for pid in "${E2E_JACK_PIDS[@]:-}" "$E2E_PULSE_PID"; do
        [ -z "$pid" ] || kill -CONT "$pid" 2>/dev/null || true
    done
    e2e_end_processes 10 "${E2E_PIDS[@]:-}" || true
    e2e_end_processes 20 "${E2E_JACK_PIDS[@]:-}" "$E2E_PULSE_PID" || true
    e2e_end_processes 10 "$E2E_XVFB_PID" || true
    for dir in "${E2E_JACK_DIRS[@]:-}"; do
        [ -n "$dir" ] || continue
        e2e_remove "$dir"
        # The folder all of this user's JACK servers share goes only once empty.
        rmdir "$(dirname "$dir")" 2>/dev/null || true
    done
    if [ -n "${E2E_TMP:-}" ] && [ -z "${E2E_KEEP:-}" ]; then
        e2e_remove "$E2E_TMP"
    fi
}

# e2e_init BINARY: makes $E2E_TMP, copies the program to $E2E_BIN with its
# data folder $E2E_DATA, and starts a private display.
e2e_init() {
    local binary="$1"
    [ -x "$binary" ] || e2e_fail "no program at $binary"
    E2E_TMP="$(mktemp -d /tmp/quillarn-e2e.XXXXXX)"
    chmod 755 "$E2E_TMP"
    trap e2e_cleanup EXIT
    mkdir -p "$E2E_TMP/bin/data"
    cp "$binary" "$E2E_TMP/bin/quillarn"
    E2E_BIN="$E2E_TMP/bin/quillarn"
    E2E_DATA="$E2E_TMP/bin/data"
    E2E_APP_LOG="$E2E_TMP/program.log"
    e2e_start_xvfb
}

# Xvfb picks a free display number itself and writes it to a file once it
# listens, so scripts started side by side never share a display. The keys
# the tests send are taps, each counted by what it does; with the server's
# key repeat on (-r turns it off), a busy machine that keeps a tap's press
# and release more than 660 ms apart would turn it into several presses.
e2e_start_xvfb() {
    local number_file="$E2E_TMP/xvfb.display"
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -r 3>"$number_file" \
        >"$E2E_TMP/xvfb.log" 2>&1 &
    E2E_XVFB_PID=$!
    e2e_wait_until 20 test -s "$number_file" ||
        e2e_fail "Xvfb did not start: $(cat "$E2E_TMP/xvfb.log")"
    export DISPLAY=":$(tr -dc 0-9 <"$number_file")"
    e2e_log "display $DISPLAY"
}

# A private PulseAudio whose default source is the monitor of a null sink,
# 48000 Hz float mono.
#
# Each start gets a runtime folder of its own. A daemon can abort on its way
# out while clients are still attached (PulseAudio 16 asserts that none
# are), which leaves its pid file behind; where nothing reaps orphans, that
# file names a zombie that still looks like a running daemon, and a new
# daemon in the same folder would refuse to start.
#
# The daemon writes its own log to a file: once it has left the terminal,
# that is the only place that says why it gave up.
e2e_start_pulse() {
    E2E_PULSE_COUNT=$((${E2E_PULSE_COUNT:-0} + 1))
    E2E_PULSE_DIR="$E2E_TMP/pulse-$E2E_PULSE_COUNT"
    mkdir -p "$E2E_PULSE_DIR"
    export PULSE_RUNTIME_PATH="$E2E_PULSE_DIR"
    export PULSE_SERVER="unix:$E2E_PULSE_DIR/native"
    local log="$E2E_TMP/pulse-$E2E_PULSE_COUNT.log"
    pulseaudio --daemonize=yes --exit-idle-time=-1 -n --log-target="file:$log" \
        --load="module-native-protocol-unix socket=$E2E_PULSE_DIR/native" \
        --load="module-null-sink sink_name=qsink rate=48000 format=float32le channels=1" \
        >"$log.out" 2>&1 ||
        e2e_fail "pulseaudio did not start: $(cat "$log.out" "$log" 2>/dev/null | grep -v '^W:' | tail -n 20)"
    e2e_wait_until 30 pactl info >/dev/null 2>&1 || e2e_fail "pulseaudio does not answer"
    E2E_PULSE_PID="$(tr -dc 0-9 <"$E2E_PULSE_DIR/pid" 2>/dev/null || true)"
    [ -n "$E2E_PULSE_PID" ] && [ "$(cat "/proc/$E2E_PULSE_PID/comm" 2>/dev/null)" = pulseaudio ] ||
        e2e_fail "no pid of the private pulseaudio in $E2E_PULSE_DIR/pid"
    pactl set-default-source qsink.monitor
    pactl set-default-sink qsink
}

# Ends the private PulseAudio and waits until the daemon has left, so that
# whatever follows runs without a server.
e2e_stop_pulse() {
    e2e_end_processes 30 "$E2E_PULSE_PID" || e2e_fail "pulseaudio $E2E_PULSE_PID does not end"
    E2E_PULSE_DIR=""
    E2E_PULSE_PID=""
}

# e2e_play_tone FREQUENCY SECONDS [VOLUME]: plays a sine into the null sink,
# in the background.
e2e_play_tone() {
    local freq="$1" seconds="$2" vol="${3:-0.5}"
    local wav="$E2E_TMP/tone-$freq.wav"
    sox -n -r 48000 -c 1 -b 32 -e floating-point "$wav" synth "$seconds" sine "$freq" vol "$vol"
    paplay "$wav" &
    E2E_PIDS+=($!)
}

# True once the main window exists (sets E2E_WINDOW); fails the test if the
# program ended before it showed.
e2e_window_found() {
    E2E_WINDOW="$(xdotool search --name '^Quillarn - ' 2>/dev/null | head -n1 || true)"
    [ -n "$E2E_WINDOW" ] && return 0
    kill -0 "$E2E_APP_PID" 2>/dev/null || e2e_fail "program exited before its window showed"
    return 1
}

# e2e_wait_for_window: after starting the program in the background with
# E2E_APP_PID set, waits for its window.
e2e_wait_for_window() {
    E2E_WINDOW=""
    e2e_wait_until 60 e2e_window_found || e2e_fail "no window titled 'Quillarn - ...'"
    e2e_log "window $E2E_WINDOW (pid $E2E_APP_PID)"
}

# e2e_start_app [ENV=VALUE ...]: starts the program in the background and
# waits for its window; sets E2E_APP_PID and E2E_WINDOW.
e2e_start_app() {
    (cd "$E2E_TMP" && exec env "$@" "$E2E_BIN") >"$E2E_APP_LOG" 2>&1 &
    E2E_APP_PID=$!
    E2E_PIDS+=("$E2E_APP_PID")
    e2e_wait_for_window
}

e2e_focus() { xdotool windowfocus --sync "$E2E_WINDOW" 2>/dev/null || xdotool windowfocus "$E2E_WINDOW"; }

# e2e_key KEY...: focuses the window and sends the keys.
e2e_key() {
    e2e_focus
    xdotool key --delay 80 "$@"
}

# e2e_stop_app [SIGNAL]: sends the signal (TERM by default) and waits; sets
# E2E_APP_STATUS.
e2e_stop_app() {
    local sig="${1:-TERM}"
    kill "-$sig" "$E2E_APP_PID" 2>/dev/null || true
    e2e_wait_until 30 e2e_gone || e2e_fail "program did not exit after SIG$sig"
    set +e
    wait "$E2E_APP_PID"
    E2E_APP_STATUS=$?
    set -e
}

e2e_alive() { kill -0 "$E2E_APP_PID" 2>/dev/null; }
e2e_gone() { ! e2e_alive; }

# e2e_screenshot FILE: the whole screen (the window sits at the origin).
e2e_screenshot() { import -window root "$1"; }

# e2e_count_pixels FILE GEOMETRY AWK_CONDITION: counts the pixels inside
# GEOMETRY (WxH+X+Y) whose r, g, b satisfy the awk condition.
e2e_count_pixels() {
    local file="$1" geometry="$2" condition="$3"
    /usr/bin/convert "$file" -crop "$geometry" +repage -depth 8 rgb:- |
        od -An -v -tu1 -w3 |
        awk "{ r=\$1; g=\$2; b=\$3; if ($condition) n++ } END { print n+0 }"
}

# e2e_pixels_at_least FILE GEOMETRY AWK_CONDITION N: takes a screenshot into
# FILE and is true if at least N pixels inside GEOMETRY satisfy the
# condition; E2E_PIXELS holds the count.
e2e_pixels_at_least() {
    e2e_screenshot "$1"
    E2E_PIXELS=$(e2e_count_pixels "$1" "$2" "$3")
    [ "$E2E_PIXELS" -ge "$4" ]
}

# e2e_mesh_shows: a screenshot shows the default scheme's red loudest band
# away from the panel, so a mesh has grown. The debug overlay draws red and
# pink of its own even in silence, so this proves a mesh only while the
# overlay is off (Show_Debug 0); E2E_PIXELS holds the count.
e2e_mesh_shows() { e2e_pixels_at_least "$E2E_TMP/mesh.png" 1280x700+0+100 'r-g>60 && r-b>60' 50; }

# Pixels with a clear hue: not grey, not white (the background gradient and
# the grey texts are grey).
E2E_COLOURED='(r-g>40 || g-r>40 || r-b>40 || b-r>40 || g-b>40 || b-g>40)'

# e2e_write_settings KEY=VALUE...: writes settings.xml into the data folder,
# from the default layout with the given value elements replaced.
e2e_write_settings() {
    local src
    src="$(dirname "${BASH_SOURCE[0]}")/../data/settings/default.xml"
    [ -f "$src" ] || e2e_fail "no default settings file at $src"
    cp "$src" "$E2E_DATA/settings.xml"
    local pair key value
    for pair in "$@"; do
        key="${pair%%=*}"
        value="${pair#*=}"
        grep -q "<$key>\|<$key/>" "$E2E_DATA/settings.xml" || e2e_fail "no element $key in settings"
        sed -i "s|<$key>[^<]*</$key>|<$key>$value</$key>|; s|<$key/>|<$key>$value</$key>|" \
            "$E2E_DATA/settings.xml"
    done
}

# e2e_wait_for_file PATTERN [SECONDS]: true once a file matches PATTERN.
e2e_wait_for_file() {
    local pattern="$1" seconds="${2:-10}"
    e2e_wait_until "$seconds" compgen -G "$pattern" >/dev/null
}

# e2e_wait_for_log TEXT [SECONDS]: true once the program's output holds TEXT
# (a fixed string).
e2e_wait_for_log() {
    e2e_wait_until "${2:-30}" grep -qF -- "$1" "$E2E_APP_LOG"
}

# e2e_drawn FILE: takes a screenshot into FILE and is true if it shows a
# drawn frame: the background gradient is near white in the bottom right
# corner, where neither panel, overlay nor mesh reach.
e2e_drawn() {
    e2e_screenshot "$1"
    local corner
    corner=$(e2e_count_pixels "$1" 20x20+1250+770 'r>200 && g>200 && b>200 && r==g && g==b')
    [ "$corner" -ge 300 ]
}

# e2e_wait_for_frame: the program has drawn at least one frame.
e2e_wait_for_frame() {
    e2e_wait_until 60 e2e_drawn "$E2E_TMP/frame.png" || e2e_fail "no frame drawn"
}

# e2e_dialog_shown: true when a visible top-level window other than the main
# one exists (the dialog's title is empty, so it is found by class); its id
# goes to E2E_DIALOG.
e2e_dialog_shown() {
    local id
    for id in $(xdotool search --onlyvisible --class . 2>/dev/null); do
        if [ "$id" != "$E2E_WINDOW" ] &&
            xdotool getwindowgeometry "$id" 2>/dev/null | grep -q Geometry; then
            E2E_DIALOG=$id
            return 0
        fi
    done
    return 1
}

# e2e_find_dialog [SECONDS]: prints the dialog's id once it shows (within 5 s
# by default); fails when none does.
e2e_find_dialog() { e2e_wait_until "${1:-5}" e2e_dialog_shown && echo "$E2E_DIALOG"; }

e2e_no_dialog() { ! e2e_dialog_shown; }

# e2e_focus_dialog ID
e2e_focus_dialog() { xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"; }

# e2e_answer_export TEXT KEY: presses 's' in the main window, waits for the
# export dialog, types TEXT into it (nothing when empty) and closes it with
# KEY (Return for OK, Escape for Cancel).
e2e_answer_export() {
    local text="$1" key="$2" dialog
    e2e_key s
    dialog=$(e2e_find_dialog 30) || e2e_fail "no export dialog after 's'"
    e2e_focus_dialog "$dialog"
    [ -z "$text" ] || xdotool type --delay 60 "$text"
    xdotool key --delay 80 "$key"
}

# e2e_expect_log TEXT: the program's output comes to hold TEXT (fixed
# string), or the test fails.
e2e_expect_log() { e2e_wait_for_log "$1" || e2e_fail "no line with: $1"; }

# e2e_log_count TEXT: how many lines of the program's output hold TEXT.
e2e_log_count() { grep -cF -- "$1" "$E2E_APP_LOG" || true; }

# e2e_exports: how many mesh_stuff_<ms>.ply files the data folder holds.
e2e_exports() { ls "$E2E_DATA" | grep -c '^mesh_stuff_' || true; }
e2e_exports_more_than() { [ "$(e2e_exports)" -gt "$1" ]; }

# e2e_export_vertices: 's' and Escape in the dialog export the form as
# mesh_stuff_<ms>.ply; prints the new file's vertex count.
e2e_export_vertices() {
    local before file
    before=$(e2e_exports)
    e2e_answer_export "" Escape
    e2e_wait_until 30 e2e_exports_more_than "$before" || e2e_fail "no new export"
    e2e_wait_until 10 e2e_no_dialog || e2e_fail "the export dialog stays on screen"
    # The time stamps have the same number of digits: the last name is the newest.
    file="$E2E_DATA/$(ls "$E2E_DATA" | grep '^mesh_stuff_' | LC_ALL=C sort | tail -n1)"
    awk '/^element vertex / { v = $3 } /^end_header/ { print v + 0; exit }' "$file"
}

# e2e_differs_from_before: a new screenshot differs from before.png in more
# than 1000 pixels; the count is left in E2E_DIFF.
e2e_differs_from_before() {
    e2e_screenshot "$E2E_TMP/after.png"
    E2E_DIFF="$(compare -metric AE "$E2E_TMP/before.png" "$E2E_TMP/after.png" null: 2>&1 || true)"
    E2E_DIFF="${E2E_DIFF%% *}"
    [ "${E2E_DIFF%.*}" -gt 1000 ] 2>/dev/null
}

# e2e_screen_changes_after KEY: a screenshot before and after the key
# differ, so the frame loop is still drawing and still hears the keyboard.
e2e_screen_changes_after() {
    e2e_screenshot "$E2E_TMP/before.png"
    e2e_key "$1"
    E2E_DIFF=""
    e2e_wait_until 30 e2e_differs_from_before ||
        e2e_fail "screen unchanged after '$1' ($E2E_DIFF pixels)"
}

# e2e_ends_within SECONDS WHAT START_NS: the program, told at START_NS
# (date +%s%N) to quit by WHAT, is gone within SECONDS with status 0; sets
# E2E_APP_STATUS.
e2e_ends_within() {
    local seconds="$1" what="$2" start_ns="$3"
    e2e_wait_until "$seconds" e2e_gone || e2e_fail "program still running $seconds s after $what"
    e2e_log "program gone $((($(date +%s%N) - start_ns) / 1000000)) ms after $what"
    set +e
    wait "$E2E_APP_PID"
    E2E_APP_STATUS=$?
    set -e
    [ "$E2E_APP_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_APP_STATUS after $what"
}

# ===========================================================================
# A private JACK server: jackd1 with its dummy driver, so no sound card is
# needed. Every start gets a server name of its own, exported as
# JACK_DEFAULT_SERVER for the clients started after it (the program and any
# tone client); JACK_NO_START_SERVER keeps a client from starting a server by
# itself once a test has ended its own. The cleanup wakes a server a test
# left frozen (a stopped server can neither end nor let its clients end),
# ends it after its clients, and removes the server's own files.
# ===========================================================================

E2E_JACK_PID=""
E2E_JACK_PIDS=()
E2E_JACK_DIRS=()
E2E_JACK_COUNT=0

# e2e_end_jack PID: wakes the server, should it be frozen, ends it and waits
# until it is gone; a server that ignores SIGTERM for 20 s is killed. Fails
# only if even that does not end it. An ended server is no longer the
# cleanup's to end, so its pid, which the system may hand out again, is
# dropped from the list.
e2e_end_jack() {
    local pid="$1" left=() other
    e2e_end_processes 20 "$pid" || return 1
    for other in "${E2E_JACK_PIDS[@]:-}"; do
        [ -z "$other" ] || [ "$other" = "$pid" ] || left+=("$other")
    done
    E2E_JACK_PIDS=("${left[@]:-}")
}

e2e_jack_alive() { kill -0 "$E2E_JACK_PID" 2>/dev/null; }
e2e_jack_gone() { ! e2e_jack_alive; }

# e2e_jack_settled PROBE...: the server answers the probe, or it has died.
e2e_jack_settled() { e2e_jack_gone || "$@" >/dev/null 2>&1; }

# e2e_start_jack PROBE...: starts a server at 48000 Hz with periods of 256
# frames and waits until PROBE, a command that exits 0 once it could connect
# to the server as a client, succeeds. A start can fail now and then, so it
# tries three times. Sets E2E_JACK_PID and exports JACK_DEFAULT_SERVER.
# No real-time scheduling: it needs privileges a container may lack. The
# client timeout (ms) is generous so that a client a busy machine delays is
# not thrown out of the graph, which its program would take for a lost
# input.
e2e_start_jack() {
    export JACK_NO_START_SERVER=1
    local attempt log tmpdir
    tmpdir="$(jackd -l 2>/dev/null || true)"
    for attempt in 1 2 3; do
        E2E_JACK_COUNT=$((E2E_JACK_COUNT + 1))
        export JACK_DEFAULT_SERVER="quillarn-e2e-${E2E_TMP##*.}-$E2E_JACK_COUNT"
        E2E_JACK_DIRS+=("${tmpdir:-/dev/shm}/jack-$(id -u)/$JACK_DEFAULT_SERVER")
        log="$E2E_TMP/jackd-$E2E_JACK_COUNT.log"
        jackd -n "$JACK_DEFAULT_SERVER" --no-realtime --timeout 5000 \
            -d dummy -r 48000 -p 256 >"$log" 2>&1 &
        E2E_JACK_PID=$!
        E2E_JACK_PIDS+=("$E2E_JACK_PID")
        if e2e_wait_until 30 e2e_jack_settled "$@" && e2e_jack_alive; then
            e2e_log "JACK server $JACK_DEFAULT_SERVER (pid $E2E_JACK_PID)"
            return 0
        fi
        e2e_log "JACK server start $attempt failed: $(tail -n 3 "$log" | tr '\n' ' ')"
        e2e_stop_jack
    done
    e2e_fail "no JACK server after $attempt starts"
}

# e2e_stop_jack: ends the current server (see e2e_end_jack).
e2e_stop_jack() {
    e2e_end_jack "$E2E_JACK_PID" || e2e_fail "the JACK server $E2E_JACK_PID does not end"
}

# e2e_freeze_jack / e2e_thaw_jack: the server stops dead, as a hung server
# would, and goes on again.
e2e_freeze_jack() { kill -STOP "$E2E_JACK_PID"; }
e2e_thaw_jack() { kill -CONT "$E2E_JACK_PID"; }
