#pragma once
// What the panel keeps about each added group between frames: the shared
// parameter group itself and which of its groups are collapsed. ImGui's own
// open/closed memory is not used, so the state can be set and read without a
// window and survives a rebuild of the GUI context.
// Main thread only.

#include "ofParameter.h"

#include <cstddef>
#include <map>
#include <vector>

namespace ofkit {
// Child indices from the sub-group down to a nested group.
using GuiGroupPath = std::vector<std::size_t>;

struct GuiSubGroup {
    ofParameterGroup group; // shares every value with the group that was added
    bool minimized = false;
    // Nested groups that are collapsed (true) or expanded (false); a group
    // not listed is expanded.
    std::map<GuiGroupPath, bool> nestedMinimized;

    bool isNestedMinimized(const GuiGroupPath& path) const {
        const auto it = nestedMinimized.find(path);
        return it != nestedMinimized.end() && it->second;
    }
};
} // namespace ofkit
