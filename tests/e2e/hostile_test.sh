#!/usr/bin/env bash
# The real program in hostile surroundings, one section each: no audio
# server; the audio server going away while it runs (the form stops growing,
# no thread spins, the loss is said once); a data folder it
# cannot write; damaged settings files; the stop signals while growing;
# and a bounded run whose resident memory must level off once the mesh
# wraps. Nothing may crash or hang, and no settings file may be lost.
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
here="$(cd "$(dirname "$0")" && pwd)"

# rss_kib PID: resident memory of a running process.
rss_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }

# expect_log TEXT: the program's output comes to hold TEXT (fixed string).
expect_log() { e2e_wait_for_log "$1" || e2e_fail "no line with: $1"; }

# stop_cleanly [SIGNAL]: the program ends on the signal with status 0.
stop_cleanly() {
    e2e_alive || e2e_fail "program died before SIG${1:-TERM}"
    e2e_stop_app "${1:-TERM}"
    [ "$E2E_APP_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_APP_STATUS after SIG${1:-TERM}"
}

# differs_from_before: a new screenshot differs from before.png in more than
# 1000 pixels; the count is left in diff.
differs_from_before() {
    e2e_screenshot "$E2E_TMP/after.png"
    diff="$(compare -metric AE "$E2E_TMP/before.png" "$E2E_TMP/after.png" null: 2>&1 || true)"
    diff="${diff%% *}"
    [ "${diff%.*}" -gt 1000 ] 2>/dev/null
}

# screen_changes_after KEY: a screenshot before and after the key differ,
# so the frame loop is still drawing and still hears the keyboard.
screen_changes_after() {
    e2e_screenshot "$E2E_TMP/before.png"
    e2e_key "$1"
    diff=""
    e2e_wait_until 30 differs_from_before || e2e_fail "screen unchanged after '$1' ($diff pixels)"
}

# --- no audio server --------------------------------------------------------------
e2e_log "section: no audio server"
e2e_start_app PULSE_SERVER=unix:/nonexistent
expect_log "could not open the audio input"
e2e_wait_for_frame
e2e_alive || e2e_fail "program died without an audio server"
screen_changes_after d
stop_cleanly TERM

# --- the audio server goes away -------------------------------------------------
# exports: how many mesh_stuff_<ms>.ply files the data folder holds.
exports() { ls "$E2E_DATA" | grep -c '^mesh_stuff_' || true; }
exports_more_than() { [ "$(exports)" -gt "$1" ]; }

# export_vertices: 's' and Escape in the dialog export the form as
# mesh_stuff_<ms>.ply; prints the new file's vertex count.
export_vertices() {
    local before file
    before=$(exports)
    e2e_answer_export "" Escape
    e2e_wait_until 30 exports_more_than "$before" || e2e_fail "no new export"
    e2e_wait_until 10 e2e_no_dialog || e2e_fail "the export dialog stays on screen"
    # The time stamps have the same number of digits: the last name is the newest.
    file="$E2E_DATA/$(ls "$E2E_DATA" | grep '^mesh_stuff_' | LC_ALL=C sort | tail -n1)"
    awk '/^element vertex / { v = $3 } /^end_header/ { print v + 0; exit }' "$file"
}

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
expect_log "$lost_line"
# The form stops growing: two exports seconds apart hold the same vertices,
# and no thread spins on the dead input meanwhile. Only the frame loop (the
# main thread) and the software rasteriser's threads may keep a core busy.
first=$(export_vertices)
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
second=$(export_vertices)
e2e_log "vertices in the exports after the loss: $first, then $second"
[ "$second" -eq "$first" ] || e2e_fail "the form grew after the input was lost: $first, then $second"
lines=$(grep -cF "$lost_line" "$E2E_APP_LOG" || true)
[ "$lines" -eq 1 ] || e2e_fail "the loss was said $lines times"
screen_changes_after d
stop_cleanly TERM
unset PULSE_SERVER PULSE_RUNTIME_PATH
rm -f "$E2E_DATA"/mesh_stuff_*.ply

# --- a data folder that cannot be written ---------------------------------------
e2e_log "section: unwritable data folder"
cp "$here/../data/settings/default.xml" "$E2E_DATA/settings.xml"
sed -i 's|<Max_Volume>[^<]*</Max_Volume>|<Max_Volume>123</Max_Volume>|' "$E2E_DATA/settings.xml"
chown -R root:root "$E2E_TMP/bin"
chmod 755 "$E2E_TMP/bin" "$E2E_DATA"
chmod 644 "$E2E_DATA/settings.xml"
before="$(sha256sum <"$E2E_DATA/settings.xml")"
(cd "$E2E_TMP" && exec setpriv --reuid=nobody --regid=nogroup --clear-groups \
    env DISPLAY="$DISPLAY" HOME=/tmp PULSE_SERVER=unix:/nonexistent "$E2E_BIN") \
    >"$E2E_APP_LOG" 2>&1 &
E2E_APP_PID=$!
E2E_PIDS+=("$E2E_APP_PID")
e2e_wait_for_window
e2e_wait_for_frame
e2e_key j
expect_log 'ofXml: save(): couldn'"'"'t write'
# The export: a title typed into the dialog, then Return.
e2e_answer_export "locked out" Return
expect_log 'ofMesh: save(): couldn'"'"'t write'
e2e_alive || e2e_fail "program died after the failed writes"
[ "$(sha256sum <"$E2E_DATA/settings.xml")" = "$before" ] || e2e_fail "settings.xml changed"
[ "$(ls "$E2E_DATA")" = "settings.xml" ] || e2e_fail "files appeared: $(ls "$E2E_DATA")"
stop_cleanly TERM
[ "$(sha256sum <"$E2E_DATA/settings.xml")" = "$before" ] || e2e_fail "settings.xml changed on exit"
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
    [ -z "$line" ] || expect_log "$line"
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
for sig in INT TERM HUP; do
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
