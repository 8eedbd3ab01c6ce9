#!/usr/bin/env bash
# The debug overlay in the real program: with it on (the default) the white
# text boxes and the four graph frames show at the right edge; after 'd' they
# are gone.
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
e2e_start_pulse
e2e_play_tone 439.453125 30
e2e_start_app
sleep 4
e2e_screenshot "$E2E_TMP/on.png"
e2e_key d
sleep 1
e2e_screenshot "$E2E_TMP/off.png"
e2e_alive || e2e_fail "program died"

# The frames are white outlines at x 1080..1280; the graphs fill them.
frame_on=$(e2e_count_pixels "$E2E_TMP/on.png" 200x800+1080+0 'r==255 && g==255 && b==255')
frame_off=$(e2e_count_pixels "$E2E_TMP/off.png" 200x800+1080+0 'r==255 && g==255 && b==255')
fill_on=$(e2e_count_pixels "$E2E_TMP/on.png" 200x800+1080+0 "$E2E_COLOURED")
fill_off=$(e2e_count_pixels "$E2E_TMP/off.png" 200x800+1080+0 "$E2E_COLOURED")
# The analyser's text boxes: black boxes at x 350.. y 0..250.
black_on=$(e2e_count_pixels "$E2E_TMP/on.png" 400x250+340+0 'r<20 && g<20 && b<20')
black_off=$(e2e_count_pixels "$E2E_TMP/off.png" 400x250+340+0 'r<20 && g<20 && b<20')
e2e_log "white $frame_on/$frame_off coloured $fill_on/$fill_off black $black_on/$black_off"
[ "$fill_on" -ge 2000 ] || e2e_fail "no graphs with the overlay on"
[ "$black_on" -ge 2000 ] || e2e_fail "no text boxes with the overlay on"
[ "$fill_off" -lt $((fill_on / 4)) ] || e2e_fail "graphs still shown after 'd'"
[ "$black_off" -lt $((black_on / 4)) ] || e2e_fail "text boxes still shown after 'd'"
e2e_stop_app TERM
[ "$E2E_APP_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_APP_STATUS"
e2e_log "ok"
