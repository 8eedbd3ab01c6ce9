#!/usr/bin/env bash
# PLY export and keys in the real program: 's', a typed title and Return
# write "<title> <ms>.ply" into the data folder with whole rows and valid
# indices; 's' then Escape in the dialog still exports as "mesh_stuff_<ms>.ply";
# 'j' writes settings.xml.
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
e2e_start_pulse
e2e_play_tone 439.453125 60
e2e_start_app
e2e_wait_until 60 e2e_pixels_at_least "$E2E_TMP/grow.png" 1280x700+0+100 'r-g>60 && r-b>60' 50 ||
    e2e_fail "no mesh grew from the tone"

# check_ply FILE: V whole rows of 36 vertices (32 bands), F consistent with
# the joins of those rows, every face index below V.
check_ply() {
    local file="$1"
    awk '
        /^element vertex / { V = $3 }
        /^element face / { F = $3 }
        /^end_header/ { body = 1; next }
        body && nv < V { nv++; next }
        body { nf++; if ($1 != 3) bad++; for (k = 2; k <= 4; k++) if ($k < 0 || $k >= V) bad++ }
        END {
            rows = V / 36
            if (V % 36 != 0) { print "vertices " V " are not whole rows"; exit 1 }
            want = rows >= 2 ? 70 + (rows - 2) * 74 : 0
            if (F != want) { print "faces " F " for " rows " rows, expected " want; exit 1 }
            if (nf != F) { print "face lines " nf " != " F; exit 1 }
            if (bad) { print bad " bad face entries"; exit 1 }
            print "rows " rows " faces " F
        }' "$file"
}

# --- a typed title -----------------------------------------------------------
e2e_key s
dialog=$(e2e_find_dialog) || e2e_fail "no dialog after 's'"
e2e_focus_dialog "$dialog"
xdotool type --delay 60 "my song"
xdotool key --delay 80 Return
e2e_wait_for_file "$E2E_DATA/my song "*.ply 20 || e2e_fail "no 'my song <ms>.ply' in the data folder"
file=$(ls "$E2E_DATA"/my\ song\ *.ply | head -n1)
[[ "$(basename "$file")" =~ ^my\ song\ [0-9]+\.ply$ ]] || e2e_fail "bad name $(basename "$file")"
check_ply "$file" || e2e_fail "bad PLY $file"

# --- Escape in the dialog still exports -------------------------------------------
e2e_wait_until 10 e2e_no_dialog || e2e_fail "the first dialog stays on screen"
e2e_key s
dialog=$(e2e_find_dialog) || e2e_fail "no dialog after the second 's'"
e2e_focus_dialog "$dialog"
xdotool type --delay 60 "ignored"
xdotool key --delay 80 Escape
e2e_wait_for_file "$E2E_DATA/mesh_stuff_*.ply" 20 || e2e_fail "no mesh_stuff_<ms>.ply after Escape"
file=$(ls "$E2E_DATA"/mesh_stuff_*.ply | head -n1)
[[ "$(basename "$file")" =~ ^mesh_stuff_[0-9]+\.ply$ ]] || e2e_fail "bad name $(basename "$file")"
check_ply "$file" || e2e_fail "bad PLY $file"
ls "$E2E_DATA" | grep -q ignored && e2e_fail "the cancelled title was used"

# --- 'j' writes the settings ------------------------------------------------------
e2e_alive || e2e_fail "program died during the exports"
e2e_key j
e2e_wait_for_file "$E2E_DATA/settings.xml" 10 || e2e_fail "'j' wrote no settings.xml"
[ "$(wc -l <"$E2E_DATA/settings.xml")" -eq 45 ] || e2e_fail "settings.xml is not 45 lines"

e2e_stop_app TERM
[ "$E2E_APP_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_APP_STATUS"
e2e_log "ok"
