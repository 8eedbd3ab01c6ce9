#!/usr/bin/env bash
# The debug overlay in the real program: with it on (the default) the white
# text boxes and the four graph frames show at the right edge; after 'd' they
# are gone.
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
e2e_start_pulse
e2e_play_tone 439.453125 60
e2e_start_app

# The frames are white outlines at x 1080..1280; the graphs fill them. The
# analyser's text boxes are black boxes at x 350.. y 0..250.
overlay_counts() {
    e2e_screenshot "$1"
    frame=$(e2e_count_pixels "$1" 200x800+1080+0 'r==255 && g==255 && b==255')
    fill=$(e2e_count_pixels "$1" 200x800+1080+0 "$E2E_COLOURED")
    black=$(e2e_count_pixels "$1" 400x250+340+0 'r<20 && g<20 && b<20')
}
# The graphs fill in as the tone reaches the histories.
overlay_on() {
    overlay_counts "$E2E_TMP/on.png"
    [ "$fill" -ge 2000 ] && [ "$black" -ge 2000 ]
}
e2e_wait_until 60 overlay_on ||
    e2e_fail "no graphs or no text boxes with the overlay on (coloured $fill, black $black)"
frame_on=$frame fill_on=$fill black_on=$black

e2e_key d
overlay_off() {
    overlay_counts "$E2E_TMP/off.png"
    [ "$frame" -lt $((frame_on / 4)) ] && [ "$fill" -lt $((fill_on / 4)) ] &&
        [ "$black" -lt $((black_on / 4)) ]
}
e2e_wait_until 30 overlay_off ||
    e2e_fail "overlay still shown after 'd' (white $frame_on/$frame coloured $fill_on/$fill black $black_on/$black)"
e2e_log "white $frame_on/$frame coloured $fill_on/$fill black $black_on/$black"
e2e_alive || e2e_fail "program died"
e2e_stop_app TERM
[ "$E2E_APP_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_APP_STATUS"
e2e_log "ok"
