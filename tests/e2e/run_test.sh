#!/usr/bin/env bash
# The program as a user meets it: the window opens over a grey-to-white
# gradient, a mesh grows from a tone played into the default input, the
# program also runs with no audio server at all, and SIGTERM ends it cleanly
# without writing settings.
source "$(dirname "$0")/lib.sh"
e2e_init "$1"

# --- with a tone: the mesh grows -------------------------------------------
e2e_start_pulse
e2e_write_settings Show_Debug=0
cp "$E2E_DATA/settings.xml" "$E2E_TMP/expected.xml"
e2e_play_tone 439.453125 90
e2e_start_app
shot="$E2E_TMP/tone.png"
# The gradient: grey 100 at the centre... (the mesh may cover the very centre,
# so sample at the bottom right, where it is near white). Coloured pixels
# where the mesh is: with the default scheme the loudest band is red and the
# rest grey, so look for red away from the panel. The mesh needs the tone to
# arrive and a few rows to grow.
grown() {
    e2e_screenshot "$shot"
    corner=$(e2e_count_pixels "$shot" 20x20+1250+770 'r>200 && g>200 && b>200 && r==g && g==b')
    red=$(e2e_count_pixels "$shot" 1280x700+0+100 'r-g>60 && r-b>60')
    [ "$corner" -ge 300 ] && [ "$red" -ge 50 ]
}
e2e_wait_until 60 grown ||
    e2e_fail "no grown mesh over the gradient (corner $corner of 400 near white, $red red pixels)"
e2e_log "red mesh pixels: $red"
e2e_alive || e2e_fail "program died while growing"

e2e_stop_app TERM
[ "$E2E_APP_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_APP_STATUS after SIGTERM"
cmp -s "$E2E_DATA/settings.xml" "$E2E_TMP/expected.xml" || e2e_fail "settings changed on exit"
grep -q "Monitor of Null Output" "$E2E_APP_LOG" ||
    e2e_fail "no audio device list on the console"
e2e_stop_pulse

# --- no audio server at all -------------------------------------------------
rm -f "$E2E_DATA/settings.xml"
e2e_start_app PULSE_SERVER=unix:/nonexistent
e2e_wait_until 60 e2e_drawn "$E2E_TMP/silent.png" || e2e_fail "nothing drawn without audio"
e2e_alive || e2e_fail "program died without an audio server"
e2e_stop_app TERM
[ "$E2E_APP_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_APP_STATUS without audio"
[ ! -e "$E2E_DATA/settings.xml" ] || e2e_fail "settings.xml written on exit"
e2e_log "ok"
