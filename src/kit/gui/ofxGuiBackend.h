#pragma once
// The one Dear ImGui context of the process, on its GLFW and OpenGL2
// backends, shared by every panel that has drawn. It is created at the first
// panel draw with a window and ended when the last such panel is destroyed,
// which must happen while the window and its GL context still exist.
// Main thread only, inside the window's GL context.

#include <memory>
#include <optional>

struct ImGuiContext;

namespace ofkit {
class GuiBackend {
public:
    // The context for `nativeWindow` (a GLFWwindow*); nullptr without a window.
    static std::shared_ptr<GuiBackend> acquire(void* nativeWindow);

    GuiBackend(const GuiBackend&) = delete;
    GuiBackend& operator=(const GuiBackend&) = delete;
    ~GuiBackend();

    // Starts an ImGui frame (rebuilding the font when loadFont asked for a new
    // one since the last frame). Every beginFrame is followed by one endFrame.
    void beginFrame();
    // Renders the frame and puts back the GL state the kit's renderer relies on.
    void endFrame();

    // True when a font was asked for and not found: texts are drawn blank.
    bool textsBlank() const { return textsBlank_; }

    // Tests drive the panel without a pointer or the input focus (which
    // parallel test processes on one display would fight over): while set,
    // this position in window pixels and this left-button state replace the
    // window's at every frame.
    struct MouseOverride {
        float x = 0.0f;
        float y = 0.0f;
        bool leftDown = false;
    };
    static void setMouseOverride(const std::optional<MouseOverride>& mouse);

private:
    explicit GuiBackend(void* nativeWindow);
    void rebuildFont();

    void* window_;
    ImGuiContext* context_ = nullptr;
    int fontGeneration_ = -1;
    bool textsBlank_ = false;
};
} // namespace ofkit
