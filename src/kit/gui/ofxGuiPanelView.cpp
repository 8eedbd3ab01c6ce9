/*
 * Draws a panel as one ImGui window: a header with the title and two icon buttons, then a
 * collapsing header for each sub-group holding its parameters and nested groups in order. The
 * collapse flags in GuiSubGroup drive the open state every frame through SetNextItemOpen. They are
 * then overwritten with what the user left open, so the stored state and ImGui agree. Parameter
 * edits go through drawParameterControl; icon presses are only reported back in GuiPanelActions.
 */
#include "ofxGuiPanelView.h"

#include "ofxGuiControls.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstdio>

namespace ofkit {
namespace {
// Deeper nesting than this can only come from a group added into itself.
constexpr std::size_t kMaxGroupDepth = 16;

using IconPainter = void (*)(ImDrawList&, ImVec2 low, ImVec2 high, ImU32 color);

// An open folder: where settings come from.
void paintLoadIcon(ImDrawList& drawList, ImVec2 low, ImVec2 high, ImU32 color) {
    // Points are fractions of the button square, so the icon scales with the frame height; a
    // 20-pixel button, for example, puts the folder's left edge 3 pixels in.
    const float w = high.x - low.x;
    const float h = high.y - low.y;
    const ImVec2 points[] = {
        {low.x + 0.15f * w, low.y + 0.30f * h}, {low.x + 0.40f * w, low.y + 0.30f * h},
        {low.x + 0.48f * w, low.y + 0.40f * h}, {low.x + 0.85f * w, low.y + 0.40f * h},
        {low.x + 0.85f * w, low.y + 0.78f * h}, {low.x + 0.15f * w, low.y + 0.78f * h},
    };
    drawList.AddPolyline(points, 6, color, ImDrawFlags_Closed, 1.5f);
    drawList.AddLine({low.x + 0.15f * w, low.y + 0.52f * h}, {low.x + 0.85f * w, low.y + 0.52f * h},
                     color, 1.0f);
}

// A floppy disk: where settings go.
void paintSaveIcon(ImDrawList& drawList, ImVec2 low, ImVec2 high, ImU32 color) {
    const float w = high.x - low.x;
    const float h = high.y - low.y;
    const ImVec2 points[] = {
        {low.x + 0.18f * w, low.y + 0.18f * h}, {low.x + 0.70f * w, low.y + 0.18f * h},
        {low.x + 0.82f * w, low.y + 0.30f * h}, {low.x + 0.82f * w, low.y + 0.82f * h},
        {low.x + 0.18f * w, low.y + 0.82f * h},
    };
    drawList.AddPolyline(points, 5, color, ImDrawFlags_Closed, 1.5f);
    // The filled block is the shutter at the top, and the outlined rectangle below it is the label
    // area.
    drawList.AddRectFilled({low.x + 0.32f * w, low.y + 0.18f * h},
                           {low.x + 0.62f * w, low.y + 0.38f * h}, color);
    drawList.AddRect({low.x + 0.30f * w, low.y + 0.55f * h}, {low.x + 0.70f * w, low.y + 0.82f * h},
                     color, 0.0f, 0, 1.0f);
}

bool iconButton(const char* id, float size, IconPainter paint) {
    // The icons act on the press, as the kit's panel does, not on the release.
    const bool pressed = ImGui::InvisibleButton(
        id, ImVec2(size, size), ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_PressedOnClick);
    const ImVec2 low = ImGui::GetItemRectMin();
    const ImVec2 high = ImGui::GetItemRectMax();
    const ImGuiCol background = ImGui::IsItemActive()    ? ImGuiCol_ButtonActive
                                : ImGui::IsItemHovered() ? ImGuiCol_ButtonHovered
                                                         : ImGuiCol_Button;
    ImDrawList& drawList = *ImGui::GetWindowDrawList();
    drawList.AddRectFilled(low, high, ImGui::GetColorU32(background),
                           ImGui::GetStyle().FrameRounding);
    // Icons are shapes, not text: they stay visible when the font is missing.
    paint(drawList, low, high, ImGui::GetColorU32(ImGuiCol_CheckMark));
    return pressed;
}

GuiPanelActions drawHeader(const std::string& title) {
    GuiPanelActions actions;
    const float iconSize = ImGui::GetFrameHeight();
    const float spacing = ImGui::GetStyle().ItemInnerSpacing.x;
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(title.c_str());
    // This leaves room for two icons and one gap at the right edge; for example, a content edge of
    // 250, a frame height of 19 and a spacing of 4 give 250 - 38 - 4 = 208.
    const float iconsX = ImGui::GetWindowContentRegionMax().x - 2.0f * iconSize - spacing;
    // A title longer than that pushes the icons to the right instead of having them drawn over it.
    ImGui::SameLine(std::max(iconsX, ImGui::GetCursorPosX()));
    actions.load = iconButton("##load", iconSize, paintLoadIcon);
    ImGui::SameLine(0.0f, spacing);
    actions.save = iconButton("##save", iconSize, paintSaveIcon);
    return actions;
}

void drawGroupChildren(const ofParameterGroup& group, GuiSubGroup& state, GuiGroupPath& path) {
    for (std::size_t i = 0; i < group.size(); ++i) {
        // Each child gets its own ID scope, so the repeated "group" and control IDs don't collide
        // between siblings.
        ImGui::PushID(static_cast<int>(i));
        if (ofParameterGroup* nested = group.getGroupAt(i)) {
            path.push_back(i);
            // ImGuiCond_Always forces the stored state onto the node every frame, overriding
            // ImGui's own open memory.
            ImGui::SetNextItemOpen(!state.isNestedMinimized(path), ImGuiCond_Always);
            const bool open = ImGui::TreeNodeEx(
                "group", ImGuiTreeNodeFlags_Framed | ImGuiTreeNodeFlags_SpanAvailWidth, "%s",
                nested->getName().c_str());
            // The state is written back for every nested group drawn, so the map gains an entry
            // for each one ever shown.
            state.nestedMinimized[path] = !open;
            if (open) {
                // Past the depth limit a nested header still shows but its children are not drawn,
                // which stops endless recursion through a group added into itself; TreePop is
                // still owed because the node was opened.
                if (path.size() < kMaxGroupDepth) {
                    drawGroupChildren(*nested, state, path);
                }
                ImGui::TreePop();
            }
            // This keeps path equal to the indices of the group being drawn.
            path.pop_back();
        } else {
            drawParameterControl(group.get(i));
        }
        ImGui::PopID();
    }
}
} // namespace

GuiPanelActions drawGuiPanel(const void* id, const std::string& title, const GuiPanelLook& look,
                             std::vector<GuiSubGroup>& subGroups) {
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(look.x, look.y), ImGuiCond_Always);
    // The window grows with what is open, up to the bottom of the screen;
    // beyond that it scrolls.
    const float maxHeight = std::max(io.DisplaySize.y - look.y - 10.0f, 60.0f);
    // Equal min and max widths fix the width at look.width.
    ImGui::SetNextWindowSizeConstraints(ImVec2(look.width, 0.0f), ImVec2(look.width, maxHeight));

    if (look.textsBlank) {
        // Transparent text blanks every label in the panel, including the controls' own, and is
        // paired with the pop after End.
        ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(0, 0, 0, 0));
    }
    char windowName[64];
    // The panel object's address makes the window name unique per panel, and "##" keeps the name
    // out of sight.
    std::snprintf(windowName, sizeof windowName, "##panel%p", id);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                   ImGuiWindowFlags_NoMove | ImGuiWindowFlags_AlwaysAutoResize |
                                   ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings;
    GuiPanelActions actions;
    if (ImGui::Begin(windowName, nullptr, flags)) {
        actions = drawHeader(title);
        for (std::size_t i = 0; i < subGroups.size(); ++i) {
            GuiSubGroup& subGroup = subGroups[i];
            ImGui::PushID(static_cast<int>(i));
            // The stored flag is forced onto the header the same way as for nested groups, and the
            // result is stored back in minimized.
            ImGui::SetNextItemOpen(!subGroup.minimized, ImGuiCond_Always);
            // An unnamed group shows a bar with only its expand control.
            const bool open = ImGui::TreeNodeEx("subgroup", ImGuiTreeNodeFlags_CollapsingHeader,
                                                "%s", subGroup.group.getName().c_str());
            subGroup.minimized = !open;
            if (open) {
                GuiGroupPath path;
                drawGroupChildren(subGroup.group, subGroup, path);
            }
            ImGui::PopID();
        }
    }
    // End is called even when Begin returns false, as ImGui requires.
    ImGui::End();
    if (look.textsBlank) {
        ImGui::PopStyleColor();
    }
    return actions;
}
} // namespace ofkit
