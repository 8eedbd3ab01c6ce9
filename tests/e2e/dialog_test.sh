#!/usr/bin/env bash
# The export dialog in the real program. While it is open, keys, clicks and
# drags sent to the main window do nothing, neither then nor once it has
# closed; input after it has closed acts as usual. A stop signal (TERM, INT)
# while it is open closes it as "Cancel": the grown form is exported as
# mesh_stuff_<ms>.ply and the program exits with status 0.
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
e2e_start_pulse
e2e_write_settings Show_Debug=0
e2e_play_tone 439.453125 120

# The view above the frame-rate readout (which may tick between frames), as
# one checksum: with growth paused and the overlay off nothing else moves.
view_sum() {
    e2e_screenshot "$E2E_TMP/view.png"
    /usr/bin/convert "$E2E_TMP/view.png" -crop 1280x760+0+0 +repage -depth 8 rgb:- | md5sum
}
view_is() { [ "$(view_sum)" = "$1" ]; }
# Two views in a row alike: the last key's effect has been drawn.
view_settles() {
    local previous
    previous=$(view_sum)
    sleep 0.2
    STEADY_VIEW=$(view_sum)
    [ "$STEADY_VIEW" = "$previous" ]
}
# The overlay's graph column at the right edge has white frames.
overlay_shows() {
    e2e_pixels_at_least "$E2E_TMP/overlay.png" 200x700+1080+0 'r==255 && g==255 && b==255' 100
}
ply_count() { { compgen -G "$E2E_DATA/*.ply" || true; } | wc -l; }
# has_vertices FILE: an export of a grown form, not of an empty mesh.
has_vertices() { grep -qE '^element vertex [1-9][0-9]*$' "$1"; }

e2e_start_app
e2e_wait_until 30 e2e_mesh_shows || e2e_fail "no mesh grew from the tone"

# A still view to compare against: growth paused, the mouse's dot parked
# away from the mesh and the panel.
e2e_key p
xdotool mousemove 1200 60
e2e_wait_until 10 view_settles || e2e_fail "the paused view does not settle"
before=$STEADY_VIEW
# The file the program started from goes first, so that the wait below is
# for the one 'j' writes, not satisfied at once by the old one.
rm "$E2E_DATA/settings.xml"
e2e_key j
e2e_wait_until 10 test -e "$E2E_DATA/settings.xml" || e2e_fail "'j' wrote no settings.xml"
mv "$E2E_DATA/settings.xml" "$E2E_TMP/before.xml"

# --- input to the main window while the dialog is open --------------------------
e2e_key s
dialog=$(e2e_find_dialog) || e2e_fail "no dialog after 's'"
# Keys that would save, clear, recolour, open a second dialog, resume growth
# and show the overlay; drags that would turn and zoom the view; clicks on the
# panel's sub-group bar and its save icon.
e2e_key j r c c c s p d
xdotool mousemove 640 400 mousedown 1 mousemove 760 480 mousemove 900 600 mouseup 1
xdotool mousemove 640 400 mousedown 3 mousemove 660 300 mousemove 700 200 mouseup 3
xdotool mousemove 26 44 click 1
xdotool mousemove 255 24 click 1
xdotool mousemove 1200 60
e2e_focus_dialog "$dialog"
xdotool key --delay 80 Escape
e2e_wait_until 20 test "$(ply_count)" -ge 1 || e2e_fail "no export after Escape"
file=$(compgen -G "$E2E_DATA/mesh_stuff_*.ply") || e2e_fail "the cancelled export is not mesh_stuff_<ms>.ply"
has_vertices "$file" || e2e_fail "the export holds no vertices"

# Input after the dialog acts. The loop takes input in order, so by the time
# this 'd' shows, anything queued during the dialog would have acted too.
e2e_key d
e2e_wait_until 10 overlay_shows || e2e_fail "'d' after the dialog did not show the overlay"
e2e_key d
e2e_wait_until 10 view_is "$before" ||
    e2e_fail "the view changed: input sent while the dialog was open acted afterwards"
[ ! -e "$E2E_DATA/settings.xml" ] || e2e_fail "'j' or the save icon, sent during the dialog, saved"
[ "$(ply_count)" -eq 1 ] || e2e_fail "$(ply_count) exports: 's' during the dialog acted"
e2e_no_dialog || e2e_fail "a second dialog opened"
e2e_key j
e2e_wait_until 10 test -e "$E2E_DATA/settings.xml" || e2e_fail "'j' after the dialog wrote nothing"
cmp -s "$E2E_DATA/settings.xml" "$E2E_TMP/before.xml" ||
    e2e_fail "the settings changed: 'c' or 'p' sent during the dialog acted"

# --- a stop signal while the dialog is open ------------------------------------------
# stop_during_dialog SIGNAL: opens the dialog, sends the signal, and expects a
# cancelled export and a clean exit.
stop_during_dialog() {
    local sig="$1" exports
    exports=$(ply_count)
    e2e_key s
    e2e_find_dialog >/dev/null || e2e_fail "no dialog before SIG$sig"
    local sent=$SECONDS
    e2e_stop_app "$sig"
    e2e_log "SIG$sig: ended within $((SECONDS - sent)) s"
    [ "$E2E_APP_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_APP_STATUS after SIG$sig"
    [ "$(ply_count)" -eq $((exports + 1)) ] || e2e_fail "no export after SIG$sig"
    file=$(ls -t "$E2E_DATA"/*.ply | head -n1)
    [[ "$(basename "$file")" =~ ^mesh_stuff_[0-9]+\.ply$ ]] ||
        e2e_fail "the export after SIG$sig is $(basename "$file")"
    has_vertices "$file" || e2e_fail "the export after SIG$sig holds no vertices"
}

stop_during_dialog TERM
# The saved settings hold the pause; start growing again.
e2e_write_settings Show_Debug=0
e2e_start_app
e2e_wait_until 30 e2e_mesh_shows || e2e_fail "no mesh grew after the restart"
stop_during_dialog INT
e2e_log "ok"
