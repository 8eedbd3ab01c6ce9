#!/usr/bin/env bash
# The real program in hostile surroundings, one section each: no audio
# server; the audio server going away while it runs (the form stops growing,
# no thread spins, the loss is said once); the audio input stalling while
# the server lives (a suspended sink: the form stops growing, grows again
# once sound comes back, and SIGTERM during a stall or Escape with the
# server frozen still ends the program within seconds); two inputs described
# alike, so that the library may mark none as the default; a data folder it
# cannot write; damaged settings files; the stop signals (INT, TERM, HUP,
# QUIT, ABRT) while growing; and a bounded run whose resident memory must
# level off once the mesh wraps. Nothing may crash or hang, and no settings
# file may be lost.
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
here="$(cd "$(dirname "$0")" && pwd)"

# rss_kib PID: resident memory of a running process.
rss_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }

# stop_cleanly [SIGNAL]: the program ends on the signal with status 0.
stop_cleanly() {
    e2e_alive || e2e_fail "program died before SIG${1:-TERM}"
    e2e_stop_app "${1:-TERM}"
    [ "$E2E_APP_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_APP_STATUS after SIG${1:-TERM}"
}

# --- no audio server --------------------------------------------------------------
e2e_log "section: no audio server"
e2e_start_app PULSE_SERVER=unix:/nonexistent
e2e_expect_log "could not open the audio input"
e2e_wait_for_frame
e2e_alive || e2e_fail "program died without an audio server"
e2e_screen_changes_after d
stop_cleanly TERM

# --- the audio server goes away -------------------------------------------------
# thread_ticks PID: one line per thread, "tid name ticks" (user + system),
# sorted for join.
thread_ticks() {
    local task
    for task in /proc/"$1"/task/*; do
        echo "${task##*/} $(tr ' ' '_' <"$task/comm") $(awk '{ print $14 + $15 }' "$task/stat")"
    done 2>/dev/null | LC_ALL=C sort
}

e2e_log "section: audio server ends while the program runs"
e2e_start_pulse
e2e_write_settings Show_Debug=0
e2e_play_tone 439.453125 90
e2e_start_app
e2e_wait_until 60 e2e_mesh_shows || e2e_fail "no mesh from the tone ($E2E_PIXELS red pixels)"
e2e_stop_pulse
e2e_alive || e2e_fail "program died when the audio server ended"
lost_line="lost the audio input, going on without sound: "
e2e_expect_log "$lost_line"
# The form stops growing: two exports seconds apart hold the same vertices,
# and no thread spins on the dead input meanwhile. Only the frame loop (the
# main thread) and the software rasteriser's threads may keep a core busy.
first=$(e2e_export_vertices)
[ "$first" -gt 0 ] || e2e_fail "the first export after the loss holds no vertices"
ticks_per_second=$(getconf CLK_TCK)
thread_ticks "$E2E_APP_PID" >"$E2E_TMP/ticks-before"
start_ns=$(date +%s%N)
# A measurement over time, not a wait for a condition.
sleep 5
thread_ticks "$E2E_APP_PID" >"$E2E_TMP/ticks-after"
elapsed_ms=$((($(date +%s%N) - start_ns) / 1000000))
# More than 10% of a core over the interval is a spinning thread.
busy=$(LC_ALL=C join "$E2E_TMP/ticks-before" "$E2E_TMP/ticks-after" |
    awk -v pid="$E2E_APP_PID" -v hz="$ticks_per_second" -v ms="$elapsed_ms" '
        $1 != pid && $2 !~ /^llvmpipe/ {
            share = ($5 - $3) * 1000 / hz / ms
            if (share > 0.10) printf "%s(%s) %.0f%% ", $2, $1, share * 100
        }')
[ -z "$busy" ] || e2e_fail "threads busy after the input was lost: $busy"
second=$(e2e_export_vertices)
e2e_log "vertices in the exports after the loss: $first, then $second"
[ "$second" -eq "$first" ] || e2e_fail "the form grew after the input was lost: $first, then $second"
lines=$(e2e_log_count "$lost_line")
[ "$lines" -eq 1 ] || e2e_fail "the loss was said $lines times"
e2e_screen_changes_after d
stop_cleanly TERM
unset PULSE_SERVER PULSE_RUNTIME_PATH
rm -f "$E2E_DATA"/mesh_stuff_*.ply

# --- the audio input stalls ---------------------------------------------------------
# A suspended sink keeps the server up but its monitor delivers nothing: the
# input stalls without being lost.
stall_line="the audio input stalled: no sound for 0.5 s"
back_line="the audio input is back"

log_count_at_least() { [ "$(e2e_log_count "$1")" -ge "$2" ]; }
no_loss_said() {
    [ "$(e2e_log_count "$lost_line")" -eq 0 ] || e2e_fail "a stall was reported as a lost input"
}

# grows_past COUNT: a new export holds more than COUNT vertices.
grows_past() {
    local now
    now=$(e2e_export_vertices) || e2e_fail "the export failed"
    e2e_log "vertices now: $now"
    [ "$now" -gt "$1" ]
}

e2e_log "section: the audio input stalls"
e2e_start_pulse
e2e_write_settings Show_Debug=0
e2e_play_tone 439.453125 90
e2e_start_app
e2e_wait_until 60 e2e_mesh_shows || e2e_fail "no mesh from the tone ($E2E_PIXELS red pixels)"
# PulseAudio hands over one silent block at once and the recorded ones a
# while later: a normal start, which that gap is, says no stall.
[ "$(e2e_log_count "$stall_line")" -eq 0 ] || e2e_fail "a normal start was said to stall"
pactl suspend-sink qsink 1
e2e_wait_until 30 log_count_at_least "$stall_line" 1 || e2e_fail "the stall was not said"
first=$(e2e_export_vertices)
# A measurement interval: the form must not grow across it.
sleep 3
second=$(e2e_export_vertices)
e2e_log "vertices in the exports during the stall: $first, then $second"
[ "$second" -eq "$first" ] || e2e_fail "the form grew during the stall: $first, then $second"
no_loss_said
# Another pitch, so that what grows the form is sound played after the stall.
pactl suspend-sink qsink 0
e2e_play_tone 659.1796875 60
e2e_wait_until 60 grows_past "$second" || e2e_fail "the form did not grow again after the stall"
e2e_expect_log "$back_line"
no_loss_said
pactl suspend-sink qsink 1
e2e_wait_until 30 log_count_at_least "$stall_line" 2 || e2e_fail "the second stall was not said"
start_ns=$(date +%s%N)
kill -TERM "$E2E_APP_PID"
e2e_ends_within 5 "SIGTERM during a stall" "$start_ns"
pactl suspend-sink qsink 0

# The server itself stops answering: frozen, its socket still open.
e2e_start_app
e2e_wait_until 60 e2e_mesh_shows || e2e_fail "no mesh before the server froze ($E2E_PIXELS red pixels)"
# The cleanup wakes a server left frozen, should a check fail meanwhile.
kill -STOP "$E2E_PULSE_PID"
e2e_key Escape
start_ns=$(date +%s%N)
e2e_ends_within 5 "Escape with the server frozen" "$start_ns"
kill -CONT "$E2E_PULSE_PID"
e2e_stop_pulse
unset PULSE_SERVER PULSE_RUNTIME_PATH
rm -f "$E2E_DATA"/mesh_stuff_*.ply

# --- two inputs described alike ---------------------------------------------------
# Null sinks made without a description are all "Null Output", so their
# monitors share one name and the library may tell none of them from the
# server's default; the program must then still hear the default input or
# say which one it opened instead.
e2e_log "section: two inputs described alike"
e2e_start_pulse
pactl load-module module-null-sink sink_name=qsink2 rate=48000 format=float32le channels=1 >/dev/null
alike=$(LC_ALL=C pactl list sources | grep -c 'Description: Monitor of Null Output' || true)
[ "$alike" -eq 2 ] || e2e_fail "$alike sources described 'Monitor of Null Output', not 2"
[ "$(pactl get-default-source)" = qsink.monitor ] || e2e_fail "the default input moved off qsink.monitor"
e2e_write_settings Show_Debug=0
e2e_play_tone 439.453125 60
e2e_start_app
no_default_line="no listed audio input is marked as the default"
# grows_or_says: sets held to which of the two came first.
grows_or_says() {
    if grep -qF -- "$no_default_line" "$E2E_APP_LOG"; then
        held="the program said no input is marked as the default"
    elif e2e_mesh_shows; then
        held="the form grew"
    else
        return 1
    fi
}
held=""
e2e_wait_until 60 grows_or_says ||
    e2e_fail "neither did the form grow nor did the program say no input is the default"
e2e_log "with two inputs described alike: $held"
# Said or not, the input was opened: the open's outcome is logged before
# the window shows, and the server lists the program's recording stream.
! grep -qF "could not open the audio input" "$E2E_APP_LOG" ||
    e2e_fail "the input was not opened: $(grep -F 'could not open' "$E2E_APP_LOG")"
recording() { LC_ALL=C pactl list source-outputs | grep -q 'application.name = "Quillarn"'; }
e2e_wait_until 30 recording || e2e_fail "the server lists no recording stream of the program"
e2e_log "device lines: $(grep -F 'ofRtAudioSoundStream: [' "$E2E_APP_LOG" | tr '\n' ';' || true)"
stop_cleanly TERM
e2e_stop_pulse
unset PULSE_SERVER PULSE_RUNTIME_PATH

# --- a data folder that cannot be written ---------------------------------------
e2e_log "section: unwritable data folder"
cp "$here/../data/settings/default.xml" "$E2E_DATA/settings.xml"
sed -i 's|<Max_Volume>[^<]*</Max_Volume>|<Max_Volume>123</Max_Volume>|' "$E2E_DATA/settings.xml"
# Root writes past any mode, so as root the folder belongs to root and the
# program runs as nobody; a normal user cannot write past a mode that
# forbids it, so there the folder is made read-only to its owner, the user
# the program runs as.
run_as=()
if [ "$(id -u)" -eq 0 ]; then
    chown -R root:root "$E2E_TMP/bin"
    chmod 755 "$E2E_TMP/bin" "$E2E_DATA"
    chmod 644 "$E2E_DATA/settings.xml"
    run_as=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
else
    chmod 555 "$E2E_TMP/bin" "$E2E_DATA"
    chmod 444 "$E2E_DATA/settings.xml"
fi
before="$(sha256sum <"$E2E_DATA/settings.xml")"
(cd "$E2E_TMP" && exec "${run_as[@]}" \
    env DISPLAY="$DISPLAY" HOME=/tmp PULSE_SERVER=unix:/nonexistent "$E2E_BIN") \
    >"$E2E_APP_LOG" 2>&1 &
E2E_APP_PID=$!
E2E_PIDS+=("$E2E_APP_PID")
e2e_wait_for_window
e2e_wait_for_frame
e2e_key j
e2e_expect_log 'ofXml: save(): couldn'"'"'t write'
# The export: a title typed into the dialog, then Return.
e2e_answer_export "locked out" Return
e2e_expect_log 'ofMesh: save(): couldn'"'"'t write'
e2e_alive || e2e_fail "program died after the failed writes"
[ "$(sha256sum <"$E2E_DATA/settings.xml")" = "$before" ] || e2e_fail "settings.xml changed"
[ "$(ls "$E2E_DATA")" = "settings.xml" ] || e2e_fail "files appeared: $(ls "$E2E_DATA")"
stop_cleanly TERM
[ "$(sha256sum <"$E2E_DATA/settings.xml")" = "$before" ] || e2e_fail "settings.xml changed on exit"
chmod 755 "$E2E_TMP/bin" "$E2E_DATA"
rm -f "$E2E_DATA/settings.xml"

# --- damaged settings files --------------------------------------------------------
# damaged_case NAME EXPECTED-LINE: the file in place starts the program with
# the defaults; the line names the loader's complaint; the file is kept.
damaged_case() {
    local name="$1" line="$2"
    e2e_log "section: damaged settings ($name, $(stat -c %s "$E2E_DATA/settings.xml") bytes)"
    local sum
    sum="$(sha256sum <"$E2E_DATA/settings.xml")"
    e2e_start_app PULSE_SERVER=unix:/nonexistent
    # The file is read before the first frame.
    e2e_wait_for_frame
    e2e_alive || e2e_fail "program died on the $name settings file"
    [ -z "$line" ] || e2e_expect_log "$line"
    stop_cleanly TERM
    [ "$(sha256sum <"$E2E_DATA/settings.xml")" = "$sum" ] || e2e_fail "$name settings file changed"
}
head -c 700 "$here/../data/settings/default.xml" >"$E2E_DATA/settings.xml"
damaged_case truncated "loadFromBuffer(): DOM ERROR"
head -c 65536 /dev/urandom >"$E2E_DATA/settings.xml"
damaged_case garbage "loadFromBuffer(): DOM ERROR"
# Millions of nested elements, closed and so well formed: tens of megabytes
# that a recursive reader or tree teardown would not survive.
awk 'BEGIN { n = 2000000; s = ""; for (i = 0; i < 1000; i++) s = s "<a>";
             for (i = 0; i < n / 1000; i++) printf "%s", s;
             s = ""; for (i = 0; i < 1000; i++) s = s "</a>";
             for (i = 0; i < n / 1000; i++) printf "%s", s; }' >"$E2E_DATA/settings.xml"
damaged_case nested-closed ""
awk 'BEGIN { s = ""; for (i = 0; i < 1000; i++) s = s "<group><value>";
             for (i = 0; i < 2000; i++) printf "%s", s; }' >"$E2E_DATA/settings.xml"
damaged_case nested-open "loadFromBuffer(): DOM ERROR"
rm -f "$E2E_DATA/settings.xml"

# --- stop signals while growing -----------------------------------------------------
e2e_start_pulse
e2e_play_tone 439.453125 60
e2e_write_settings Show_Debug=0
cp "$E2E_DATA/settings.xml" "$E2E_TMP/before-signals.xml"
for sig in INT TERM HUP QUIT ABRT; do
    e2e_log "section: SIG$sig while growing"
    e2e_start_app
    e2e_wait_until 60 e2e_mesh_shows || e2e_fail "no mesh before SIG$sig ($E2E_PIXELS red pixels)"
    stop_cleanly "$sig"
    cmp -s "$E2E_DATA/settings.xml" "$E2E_TMP/before-signals.xml" ||
        e2e_fail "settings written on SIG$sig"
done

# --- resident memory over several wraps ---------------------------------------------
# 600 rows at one row per frame wrap about every ten seconds at 60 fps (the
# panel stops at 200, a file may hold any length).
e2e_log "section: resident memory over wraps"
e2e_write_settings Max_Mesh_Length=600 Sample_frame_skip=1 Show_Debug=0
e2e_play_tone 439.453125 150
e2e_start_app
# The clock starts once the mesh grows; from then on the samples are ten
# seconds apart, a measurement over time rather than a wait.
e2e_wait_until 60 e2e_mesh_shows || e2e_fail "no mesh for the memory run ($E2E_PIXELS red pixels)"
samples=()
for t in 15 25 35 45 55 65; do
    sleep 10
    [ "$t" -eq 15 ] && sleep 5
    e2e_alive || e2e_fail "program died during the memory run"
    samples+=("$(rss_kib "$E2E_APP_PID")")
done
e2e_log "VmRSS kiB at 15..65 s: ${samples[*]}"
first="${samples[1]}"
for k in 2 3 4 5; do
    # 4 MiB of slack for the allocator and the driver's own buffers; a
    # mesh that never gave its storage back would grow without end.
    [ "${samples[$k]}" -le $((first + 4096)) ] ||
        e2e_fail "resident memory grew from $first to ${samples[$k]} kiB"
done
stop_cleanly TERM
e2e_log "ok"
