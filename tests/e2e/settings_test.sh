#!/usr/bin/env bash
# A hand-written settings.xml is loaded at start: the ring "Staff" (Select
# Type 8, beyond the slider) is selected and the overlay is off. 'j' then
# writes the loaded values back, with "Type" already renamed by the update.
source "$(dirname "$0")/lib.sh"
e2e_init "$1"
e2e_start_pulse
e2e_play_tone 439.453125 60
e2e_write_settings Select_Type=8 Show_Debug=0 Max_Volume=1000 Num_FFT_Bins=48
e2e_start_app
# A drawn frame comes after the first update, which renames "Type".
e2e_wait_for_frame
saved="$E2E_DATA/settings.xml"
written="$(sha256sum <"$saved")"
rewritten() { [ "$(sha256sum <"$saved")" != "$written" ]; }
e2e_key j
e2e_wait_until 30 rewritten || e2e_fail "'j' did not rewrite settings.xml"
grep -q '<Select_Type>8</Select_Type>' "$saved" || e2e_fail "Select_Type 8 not kept"
grep -q '<Show_Debug>0</Show_Debug>' "$saved" || e2e_fail "Show_Debug 0 not kept"
grep -q '<Max_Volume>1000</Max_Volume>' "$saved" || e2e_fail "Max_Volume 1000 not kept"
grep -q '<Num_FFT_Bins>48</Num_FFT_Bins>' "$saved" || e2e_fail "Num_FFT_Bins 48 not kept"
grep -q '<Type>Staff</Type>' "$saved" || e2e_fail "the shape name is not Staff"
[ "$(wc -l <"$saved")" -eq 45 ] || e2e_fail "saved file is not 45 lines"

# The overlay is off: the graph column at the right edge shows neither the
# white graph frames nor the coloured graphs. 'd' then brings them, which
# shows that the same counts see the overlay when it is there.
column=200x800+1080+0
overlay_counts() {
    e2e_screenshot "$1"
    white=$(e2e_count_pixels "$1" "$column" 'r==255 && g==255 && b==255')
    coloured=$(e2e_count_pixels "$1" "$column" "$E2E_COLOURED")
}
overlay_counts "$E2E_TMP/staff.png"
white_off=$white
coloured_off=$coloured
overlay_shown() {
    overlay_counts "$E2E_TMP/overlay.png"
    [ "$white" -gt $((4 * white_off + 1000)) ] && [ "$coloured" -ge 2000 ]
}
e2e_key d
e2e_wait_until 60 overlay_shown ||
    e2e_fail "the overlay counts do not rise after 'd' (white $white_off -> $white, coloured $coloured_off -> $coloured)"
e2e_log "graph column white $white_off -> $white, coloured $coloured_off -> $coloured after 'd'"
[ "$coloured_off" -lt $((coloured / 4)) ] ||
    e2e_fail "graphs shown with Show_Debug 0 ($coloured_off coloured pixels, $coloured after 'd')"
e2e_stop_app TERM
[ "$E2E_APP_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_APP_STATUS"

# A missing settings file: start-up logs the error and warning lines.
rm -f "$saved"
e2e_start_app
e2e_wait_for_log '[ error ] ofXml: loadFromBuffer(): DOM ERROR' ||
    e2e_fail "no DOM ERROR line for a missing file"
e2e_wait_for_log 'setTo(): empty document' || e2e_fail "no empty-document warning"
e2e_stop_app TERM
e2e_log "ok"
