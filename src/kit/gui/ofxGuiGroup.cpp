/*
 * Implements ofxGuiGroup: the added parameter groups, their collapse state and the drawing of the
 * panel. Collapse queries by name are turned into child-index paths and stored in each
 * GuiSubGroup, which the panel view reads and updates every frame. draw needs the app's native
 * window and takes the shared GUI backend on first use. It then draws one ImGui frame around the
 * panel view and only afterwards runs the load or save the header asked for.
 */
#include "ofAppState.h"
#include "ofxGuiBackend.h"
#include "ofxGuiGroupState.h"
#include "ofxGuiPanelView.h"
#include "ofxPanel.h"

#include <utility>

struct ofxGuiGroup::Impl {
    std::vector<ofkit::GuiSubGroup> subGroups;
    // Taken at the first draw with a window; released with the panel.
    std::shared_ptr<ofkit::GuiBackend> backend;
};

namespace {
// Walks `names` down from `group`; false when a name is not a nested group.
bool resolvePath(const ofParameterGroup& group, const std::vector<std::string>& names,
                 ofkit::GuiGroupPath& path) {
    // At each level the first child group with a matching name is taken; for example, {"a","b"}
    // records a's index, then b's index inside a.
    const ofParameterGroup* current = &group;
    for (const auto& name : names) {
        bool found = false;
        for (std::size_t i = 0; i < current->size(); ++i) {
            const ofParameterGroup* child = current->getGroupAt(i);
            if (child != nullptr && child->getName() == name) {
                path.push_back(i);
                current = child;
                found = true;
                break;
            }
        }
        if (!found) {
            return false;
        }
    }
    return true;
}
} // namespace

ofxGuiGroup::ofxGuiGroup() : impl_(std::make_unique<Impl>()) {}

ofxGuiGroup::~ofxGuiGroup() = default;

void ofxGuiGroup::add(const ofParameterGroup& group) {
    // The copy goes both into parameters_ and into the sub-group list, and that list's indices
    // follow the order of the add calls.
    ofParameterGroup shared = group;
    parameters_.add(shared);
    ofkit::GuiSubGroup subGroup;
    subGroup.group = shared;
    impl_->subGroups.push_back(std::move(subGroup));
}

void ofxGuiGroup::minimizeAll() {
    // Only the top-level flags are set; nested groups keep their own entries.
    for (auto& subGroup : impl_->subGroups) {
        subGroup.minimized = true;
    }
}

std::size_t ofxGuiGroup::getNumSubGroups() const {
    return impl_->subGroups.size();
}

bool ofxGuiGroup::isSubGroupMinimized(std::size_t index) const {
    return index < impl_->subGroups.size() && impl_->subGroups[index].minimized;
}

void ofxGuiGroup::setSubGroupMinimized(std::size_t index, bool minimized) {
    if (index < impl_->subGroups.size()) {
        impl_->subGroups[index].minimized = minimized;
    }
}

bool ofxGuiGroup::isGroupMinimized(std::size_t index, const std::vector<std::string>& path) const {
    if (index >= impl_->subGroups.size()) {
        return false;
    }
    const auto& subGroup = impl_->subGroups[index];
    if (path.empty()) {
        return subGroup.minimized;
    }
    ofkit::GuiGroupPath indices;
    // An unknown name reads as expanded (false), and so does a nested group that was never stored.
    return resolvePath(subGroup.group, path, indices) && subGroup.isNestedMinimized(indices);
}

void ofxGuiGroup::setGroupMinimized(std::size_t index, const std::vector<std::string>& path,
                                    bool minimized) {
    if (index >= impl_->subGroups.size()) {
        return;
    }
    auto& subGroup = impl_->subGroups[index];
    if (path.empty()) {
        subGroup.minimized = minimized;
        return;
    }
    ofkit::GuiGroupPath indices;
    if (resolvePath(subGroup.group, path, indices)) {
        // An unresolved path is ignored. A stored false is kept and means expanded.
        subGroup.nestedMinimized[indices] = minimized;
    }
}

void ofxGuiGroup::draw() {
    void* window = ofkit::appState().nativeWindow;
    if (window == nullptr) {
        return;
    }
    if (!impl_->backend) {
        // When no backend is returned the panel is skipped, and the next draw tries again.
        impl_->backend = ofkit::GuiBackend::acquire(window);
        if (!impl_->backend) {
            return;
        }
    }
    ofkit::GuiPanelLook look;
    look.x = x_;
    look.y = y_;
    look.textsBlank = impl_->backend->textsBlank();

    // beginFrame and endFrame are paired around exactly one panel view call, as GuiBackend
    // requires.
    impl_->backend->beginFrame();
    const ofkit::GuiPanelActions actions =
        ofkit::drawGuiPanel(this, getName(), look, impl_->subGroups);
    impl_->backend->endFrame();

    // Loading and saving run after the frame has been rendered, so the
    // listeners they notify never run inside an ImGui frame. The load icon is
    // tested first.
    if (actions.load) {
        loadFromFile(filename_);
    } else if (actions.save) {
        saveToFile(filename_);
    }
}
