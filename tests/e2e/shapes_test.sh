#!/usr/bin/env bash
# Every shape grows in the real program: for each "Select Type" from 0 to 8,
# written into settings.xml before start, a tone grows a mesh and a
# screenshot shows coloured pixels where the mesh is.
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
e2e_start_pulse
e2e_play_tone 439.453125 200

for shape in 0 1 2 3 4 5 6 7 8; do
    # Strong colours for the mesh and no overlay, so that coloured pixels
    # away from the panel can only be the mesh.
    e2e_write_settings Show_Debug=0 Select_Type="$shape" \
        Quiet_Color="0, 0, 255, 255" Loud_Color="0, 255, 0, 255" Peak_Color="255, 0, 0, 255"
    e2e_start_app
    shot="$E2E_TMP/shape-$shape.png"
    e2e_wait_until 60 e2e_pixels_at_least "$shot" 1280x660+0+140 "$E2E_COLOURED" 100 ||
        e2e_fail "shape $shape: no mesh on screen ($E2E_PIXELS pixels)"
    e2e_log "shape $shape: $E2E_PIXELS coloured pixels"
    e2e_alive || e2e_fail "shape $shape: program died"
    e2e_stop_app TERM
    [ "$E2E_APP_STATUS" -eq 0 ] || e2e_fail "shape $shape: exit status $E2E_APP_STATUS"
done
e2e_log "ok"
