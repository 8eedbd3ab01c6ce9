#pragma once
// The panel's look in ImGui: one fixed-width window without a title bar,
// placed at the panel's position, holding the header (title, load icon, save
// icon) and the collapsible sub-groups with their controls.
// Main thread only, between GuiBackend::beginFrame and endFrame, once per
// panel per frame.

#include "ofxGuiGroupState.h"

#include <string>
#include <vector>

namespace ofkit {
struct GuiPanelActions {
    bool load = false; // the load icon was pressed this frame
    bool save = false; // the save icon was pressed this frame
};

struct GuiPanelLook {
    float x = 10.0f;
    float y = 10.0f;
    float width = 260.0f;
    bool textsBlank = false;
};

// Draws the panel and writes the user's changes through the parameters
// (listeners notified); values are only read otherwise. Collapse changes go
// into `subGroups`. `id` tells apart several panels in one frame.
GuiPanelActions drawGuiPanel(const void* id, const std::string& title, const GuiPanelLook& look,
                             std::vector<GuiSubGroup>& subGroups);
} // namespace ofkit
