/*
 * Turns each supported parameter into an ImGui control drawn on the current line.
 * drawParameterControl picks the control by the parameter's concrete type. The int, float and
 * colour controls all go through sliderRow, which draws a hidden ImGui slider and paints the name,
 * the value and a fill over it. The range helpers turn any parameter limits into ones ImGui
 * accepts before a slider is built. A slider's result is written back to the parameter only when
 * ImGui reports a change.
 */
#include "ofxGuiControls.h"

#include "ofColor.h"
#include "ofUtils.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>

namespace ofkit {
namespace {
// The slider draws its own value text centred, which leaves no room for the
// name in a narrow panel; it is drawn invisibly and the name (left) and the
// value (right) are laid over the bar instead.
// `fill` is where the value sits in the range, 0..1; the bar is filled up to
// there in place of ImGui's grab, which would cover the name.
bool sliderRow(const std::string& name, ImGuiDataType type, void* value, const void* min,
               const void* max, const char* format, const std::string& shownValue, float fill) {
    // A negative width this small makes the slider span the full remaining width of the row.
    ImGui::SetNextItemWidth(-FLT_MIN);
    // Transparent text and grab colours hide ImGui's own value text and handle; PopStyleColor(3)
    // undoes all three pushes together.
    ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_SliderGrab, IM_COL32(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_SliderGrabActive, IM_COL32(0, 0, 0, 0));
    // Text entry is off: values reach the slider by dragging only, which
    // keeps them within the range.
    const bool changed =
        ImGui::SliderScalar("##slider", type, value, min, max, format,
                            ImGuiSliderFlags_AlwaysClamp | ImGuiSliderFlags_NoInput);
    ImGui::PopStyleColor(3);

    const ImVec2 low = ImGui::GetItemRectMin();
    const ImVec2 high = ImGui::GetItemRectMax();
    const ImGuiStyle& style = ImGui::GetStyle();
    // This is read after the pop, so it is the panel's real text colour and not the transparent
    // one pushed for the slider.
    const ImU32 color = ImGui::GetColorU32(ImGuiCol_Text);
    const float textY = low.y + style.FramePadding.y;
    const float valueWidth = ImGui::CalcTextSize(shownValue.c_str()).x;
    // The value is right-aligned inside the frame padding; when it is wider than the bar it starts
    // at the bar's left edge instead of spilling out.
    const float valueX = std::max(low.x, high.x - style.FramePadding.x - valueWidth);
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    // A NaN or infinite fraction draws no fill, and a value kept outside the range fills to the
    // nearest end; for example, a fraction of 1.4 draws a full bar.
    const float filled = std::isfinite(fill) ? std::clamp(fill, 0.0f, 1.0f) : 0.0f;
    if (filled > 0.0f) {
        const ImGuiCol fillColor =
            ImGui::IsItemActive() ? ImGuiCol_SliderGrabActive : ImGuiCol_SliderGrab;
        drawList->AddRectFilled(low, ImVec2(low.x + filled * (high.x - low.x), high.y),
                                ImGui::GetColorU32(fillColor, 0.6f), style.FrameRounding);
    }
    // The name is clipped to end ItemInnerSpacing before the value, so a long name is cut off
    // rather than drawn under the number.
    drawList->PushClipRect(low, ImVec2(std::max(low.x, valueX - style.ItemInnerSpacing.x), high.y),
                           true);
    drawList->AddText(ImVec2(low.x + style.FramePadding.x, textY), color, name.c_str());
    drawList->PopClipRect();
    drawList->PushClipRect(low, high, true);
    drawList->AddText(ImVec2(valueX, textY), color, shownValue.c_str());
    drawList->PopClipRect();
    return changed;
}

float rangeFraction(double value, double min, double max) {
    // For example, 25 in 0..100 gives 0.25. An empty range, where max equals min, gives 0 instead
    // of dividing by zero.
    return max > min ? static_cast<float>((value - min) / (max - min)) : 0.0f;
}

void intSlider(ofParameter<int>& parameter) {
    const IntSliderRange range = intSliderRange(parameter.getMin(), parameter.getMax());
    int value = parameter.get();
    // The text is built before the slider runs, so a drag shows up in the text one frame later.
    if (sliderRow(parameter.getName(), ImGuiDataType_S32, &value, &range.min, &range.max, "%d",
                  ofToString(parameter.get()), rangeFraction(value, range.min, range.max))) {
        parameter = value;
    }
}

void floatSlider(ofParameter<float>& parameter) {
    const FloatSliderRange range = floatSliderRange(parameter.getMin(), parameter.getMax());
    const std::string shown = ofToString(parameter.get());
    // A non-finite limit leaves no range to drag in, so the value is shown as plain "name: value"
    // text.
    if (!range.usable) {
        ImGui::TextUnformatted((parameter.getName() + ": " + shown).c_str());
        return;
    }
    char format[16];
    // This builds a printf format such as "%.2f"; floatSliderDecimals sets the count.
    std::snprintf(format, sizeof format, "%%.%df", floatSliderDecimals(range.min, range.max));
    float value = parameter.get();
    if (sliderRow(parameter.getName(), ImGuiDataType_Float, &value, &range.min, &range.max, format,
                  shown, rangeFraction(value, range.min, range.max))) {
        parameter = value;
    }
}

void toggle(ofParameter<bool>& parameter) {
    bool value = parameter.get();
    // The label is hidden by "##". The ID stays distinct from other toggles because
    // drawGroupChildren puts each control under its own PushID.
    if (ImGui::Checkbox("##toggle", &value)) {
        parameter = value;
    }
    // The name follows the box at the inner spacing and is drawn as plain text, outside the
    // clickable item.
    ImGui::SameLine(0.0f, ImGui::GetStyle().ItemInnerSpacing.x);
    ImGui::TextUnformatted(parameter.getName().c_str());
}

void colorSliders(ofParameter<ofColor>& parameter) {
    // Unlike the parameter groups, this node's open state is kept by ImGui itself, and it starts
    // open.
    const bool open =
        ImGui::TreeNodeEx("##color",
                          ImGuiTreeNodeFlags_DefaultOpen | ImGuiTreeNodeFlags_SpanAvailWidth |
                              ImGuiTreeNodeFlags_Framed,
                          "%s", parameter.getName().c_str());
    if (!open) {
        return;
    }
    static const char* const names[4] = {"r", "g", "b", "a"};
    // Pointers to members let one loop handle all four channels, reading the same channel from the
    // value, the min and the max.
    unsigned char ofColor::*const channels[4] = {&ofColor::r, &ofColor::g, &ofColor::b,
                                                 &ofColor::a};
    for (int i = 0; i < 4; ++i) {
        // Every channel slider uses the id "##slider", so the index keeps them apart.
        ImGui::PushID(i);
        const auto channel = channels[i];
        const IntSliderRange range =
            intSliderRange(parameter.getMin().*channel, parameter.getMax().*channel);
        int value = parameter.get().*channel;
        if (sliderRow(names[i], ImGuiDataType_S32, &value, &range.min, &range.max, "%d",
                      ofToString(value), rangeFraction(value, range.min, range.max))) {
            ofColor changed = parameter.get();
            // The clamp keeps the narrowing to unsigned char within 0..255. Only the changed
            // channel differs from the stored colour, and the whole colour is assigned at once.
            changed.*channel = static_cast<unsigned char>(std::clamp(value, 0, 255));
            parameter = changed;
        }
        ImGui::PopID();
    }
    ImGui::TreePop();
}

void label(ofParameter<std::string>& parameter) {
    ImGui::TextUnformatted(parameter.getName().c_str());
    const std::string& text = parameter.get();
    const float width = ImGui::CalcTextSize(text.c_str()).x;
    const float right = ImGui::GetContentRegionMax().x;
    // The text is right-aligned to the content edge; when it is wider than the space, it starts no
    // further left than the cursor X.
    ImGui::SameLine(std::max(ImGui::GetCursorPosX(), right - width));
    ImGui::TextUnformatted(text.c_str());
}
} // namespace

bool drawParameterControl(ofAbstractParameter& parameter) {
    // The first matching concrete type wins; any other parameter type draws nothing and returns
    // false.
    if (auto* p = dynamic_cast<ofParameter<int>*>(&parameter)) {
        intSlider(*p);
    } else if (auto* p = dynamic_cast<ofParameter<float>*>(&parameter)) {
        floatSlider(*p);
    } else if (auto* p = dynamic_cast<ofParameter<bool>*>(&parameter)) {
        toggle(*p);
    } else if (auto* p = dynamic_cast<ofParameter<ofColor>*>(&parameter)) {
        colorSliders(*p);
    } else if (auto* p = dynamic_cast<ofParameter<std::string>*>(&parameter)) {
        label(*p);
    } else {
        return false;
    }
    return true;
}

IntSliderRange intSliderRange(int min, int max) {
    // ImGui refuses integer limits beyond half of the type's range.
    const int lowest = INT_MIN / 2;
    const int highest = INT_MAX / 2;
    // For example, (10, -5) becomes -5..10, and INT_MAX becomes INT_MAX / 2.
    IntSliderRange range{std::clamp(std::min(min, max), lowest, highest),
                         std::clamp(std::max(min, max), lowest, highest)};
    return range;
}

FloatSliderRange floatSliderRange(float min, float max) {
    // A NaN limit cannot be ordered, so any non-finite limit marks the range unusable and
    // floatSlider shows text instead.
    if (!std::isfinite(min) || !std::isfinite(max)) {
        return {0.0f, 0.0f, false};
    }
    const float lowest = -FLT_MAX / 2.0f;
    const float highest = FLT_MAX / 2.0f;
    return {std::clamp(std::min(min, max), lowest, highest),
            std::clamp(std::max(min, max), lowest, highest), true};
}

int floatSliderDecimals(float min, float max) {
    const double span = std::fabs(static_cast<double>(max) - static_cast<double>(min));
    // A zero, NaN or infinite span falls back to three decimals.
    if (!(span > 0.0) || !std::isfinite(span)) {
        return 3;
    }
    // For example, a span of 10 gives 3 - 1 = 2 decimals, and a span of 0.5 gives 3 - (-1) = 4. A
    // span of 1e6 gives -3, which is clamped to 0.
    const int decimals = 3 - static_cast<int>(std::floor(std::log10(span)));
    return std::clamp(decimals, 0, 6);
}
} // namespace ofkit
