#!/usr/bin/env bash
# PLY export and keys in the real program: 's', a typed title and Return
# write "<title> <ms>.ply" into the data folder with the grown rows and valid
# indices; a title too long for a file name is shortened to fit, with a
# warning; 's' then Escape in the dialog still exports as
# "mesh_stuff_<ms>.ply", with at least as many rows; 'j' writes settings.xml.
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
e2e_start_pulse
e2e_write_settings Show_Debug=0
e2e_play_tone 439.453125 60
e2e_start_app
e2e_wait_until 60 e2e_mesh_shows || e2e_fail "no mesh grew from the tone"
# The settings were read at the start; 'j' must write them anew.
rm "$E2E_DATA/settings.xml"

# check_ply FILE MIN_ROWS: V whole rows of 36 vertices (32 bands), at least
# MIN_ROWS of them; F as the joins of those rows give it (a single row has no
# indices and is written as consecutive vertex triples); every face index
# below V. Prints the row count.
check_ply() {
    local file="$1" min_rows="$2"
    awk -v min_rows="$min_rows" '
        /^element vertex / { V = $3 }
        /^element face / { F = $3 }
        /^end_header/ { body = 1; next }
        body && nv < V { nv++; next }
        body { nf++; if ($1 != 3) bad++; for (k = 2; k <= 4; k++) if ($k < 0 || $k >= V) bad++ }
        END {
            rows = V / 36
            if (V % 36 != 0) { print "vertices " V " are not whole rows" > "/dev/stderr"; exit 1 }
            if (rows < min_rows) { print rows " rows, expected at least " min_rows > "/dev/stderr"; exit 1 }
            want = rows >= 2 ? 70 + (rows - 2) * 74 : V / 3
            if (F != want) { print "faces " F " for " rows " rows, expected " want > "/dev/stderr"; exit 1 }
            if (nf != F) { print "face lines " nf " != " F > "/dev/stderr"; exit 1 }
            if (bad) { print bad " bad face entries" > "/dev/stderr"; exit 1 }
            print rows
        }' "$file"
}

# --- a typed title -----------------------------------------------------------
e2e_answer_export "my song" Return
e2e_wait_for_file "$E2E_DATA/my song "*.ply 20 || e2e_fail "no 'my song <ms>.ply' in the data folder"
file=$(ls "$E2E_DATA"/my\ song\ *.ply | head -n1)
[[ "$(basename "$file")" =~ ^my\ song\ [0-9]+\.ply$ ]] || e2e_fail "bad name $(basename "$file")"
first_rows=$(check_ply "$file" 2) || e2e_fail "bad PLY $file"
e2e_log "'my song': $first_rows rows"

# --- a title too long for a file name ---------------------------------------
# 300 letters and " <ms>.ply" pass the 255 bytes a file name may have: the
# file is written under the longest start of the title that fits.
e2e_wait_until 10 e2e_no_dialog || e2e_fail "the first dialog stays on screen"
long_title=$(printf 'a%.0s' $(seq 300))
e2e_answer_export "$long_title" Return
e2e_wait_for_file "$E2E_DATA/aaaa*.ply" 30 || e2e_fail "no export for the 300-letter title"
file=$(ls "$E2E_DATA"/aaaa*.ply | head -n1)
name=$(basename "$file")
[[ "$name" =~ ^(a+)\ ([0-9]+)\.ply$ ]] || e2e_fail "bad name $name"
shortened=${BASH_REMATCH[1]}
stamp=${BASH_REMATCH[2]}
# The stamp's digits are taken from the name: " <ms>.ply" is 5 bytes more.
fits=$((255 - ${#stamp} - 5))
[ "${#shortened}" -eq "$fits" ] ||
    e2e_fail "the title was cut to ${#shortened} letters, expected $fits beside a ${#stamp}-digit stamp"
[ "${#name}" -eq 255 ] || e2e_fail "the file name is ${#name} bytes, not 255"
rows=$(check_ply "$file" "$first_rows") || e2e_fail "bad PLY $file"
e2e_wait_for_log "[warning] fftShapes: saveToFile(): the title's last part \"$long_title\" is 300 bytes" 10 ||
    e2e_fail "no warning about the shortened title"
grep -qF "it is shortened to \"$shortened\"" "$E2E_APP_LOG" ||
    e2e_fail "the warning does not give the shortened title"
e2e_log "300-letter title: written as '$name' (${#name} bytes), $rows rows"

# --- Escape in the dialog still exports -------------------------------------------
e2e_wait_until 10 e2e_no_dialog || e2e_fail "the long title's dialog stays on screen"
e2e_answer_export "ignored" Escape
e2e_wait_for_file "$E2E_DATA/mesh_stuff_*.ply" 20 || e2e_fail "no mesh_stuff_<ms>.ply after Escape"
file=$(ls "$E2E_DATA"/mesh_stuff_*.ply | head -n1)
[[ "$(basename "$file")" =~ ^mesh_stuff_[0-9]+\.ply$ ]] || e2e_fail "bad name $(basename "$file")"
# The first export left the mesh as it was, and growth went on from there.
rows=$(check_ply "$file" "$first_rows") || e2e_fail "bad PLY $file"
e2e_log "after Escape: $rows rows"
ls "$E2E_DATA" | grep -q ignored && e2e_fail "the cancelled title was used"

# --- 'j' writes the settings ------------------------------------------------------
e2e_alive || e2e_fail "program died during the exports"
e2e_key j
e2e_wait_for_file "$E2E_DATA/settings.xml" 10 || e2e_fail "'j' wrote no settings.xml"
[ "$(wc -l <"$E2E_DATA/settings.xml")" -eq 45 ] || e2e_fail "settings.xml is not 45 lines"
grep -q '<Show_Debug>0</Show_Debug>' "$E2E_DATA/settings.xml" || e2e_fail "'j' did not save the loaded values"

e2e_stop_app TERM
[ "$E2E_APP_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_APP_STATUS"
e2e_log "ok"
