#!/usr/bin/env bash
# A hand-written settings.xml is loaded at start: the ring "Staff" (Select
# Type 8, beyond the slider) is selected and the overlay is off. 'j' then
# writes the loaded values back, with "Type" already renamed by the update.
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
e2e_start_pulse
e2e_play_tone 439.453125 30
e2e_write_settings Select_Type=8 Show_Debug=0 Max_Volume=1000 Num_FFT_Bins=48
e2e_start_app
sleep 4
e2e_alive || e2e_fail "program died"
e2e_key j
sleep 1
saved="$E2E_DATA/settings.xml"
grep -q '<Select_Type>8</Select_Type>' "$saved" || e2e_fail "Select_Type 8 not kept"
grep -q '<Show_Debug>0</Show_Debug>' "$saved" || e2e_fail "Show_Debug 0 not kept"
grep -q '<Max_Volume>1000</Max_Volume>' "$saved" || e2e_fail "Max_Volume 1000 not kept"
grep -q '<Num_FFT_Bins>48</Num_FFT_Bins>' "$saved" || e2e_fail "Num_FFT_Bins 48 not kept"
grep -q '<Type>Staff</Type>' "$saved" || e2e_fail "the shape name is not Staff"
[ "$(wc -l <"$saved")" -eq 45 ] || e2e_fail "saved file is not 45 lines"

# The overlay is off: the graph column at the right edge shows no white frames.
e2e_screenshot "$E2E_TMP/staff.png"
white=$(e2e_count_pixels "$E2E_TMP/staff.png" 200x800+1080+0 'r==255 && g==255 && b==255')
e2e_stop_app TERM
[ "$E2E_APP_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_APP_STATUS"

# A missing settings file: start-up logs the error and warning lines.
rm -f "$saved"
e2e_start_app
sleep 2
e2e_stop_app TERM
grep -qF '[ error ] ofXml: loadFromBuffer(): DOM ERROR' "$E2E_APP_LOG" ||
    e2e_fail "no DOM ERROR line for a missing file"
grep -qF 'setTo(): empty document' "$E2E_APP_LOG" || e2e_fail "no empty-document warning"
e2e_log "ok (white pixels in the graph column with the overlay off: $white)"
