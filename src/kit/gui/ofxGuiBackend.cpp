#include "ofxGuiBackend.h"

#include "ofAppState.h"
#include "ofxGuiFont.h"

#include <GL/gl.h>
#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl2.h>
#include <imgui.h>
#include <imgui_freetype.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

namespace ofkit {
namespace {
std::weak_ptr<GuiBackend>& sharedBackend() {
    static std::weak_ptr<GuiBackend> backend;
    return backend;
}

// The atlas keeps pointers into the font data, so the bytes live as long as
// the process.
std::vector<unsigned char>& fontBytes() {
    static std::vector<unsigned char> bytes;
    return bytes;
}

bool readFile(const std::string& path, std::vector<unsigned char>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !bytes.empty();
}

std::optional<GuiBackend::MouseOverride>& mouseOverride() {
    static std::optional<GuiBackend::MouseOverride> mouse;
    return mouse;
}

const ImWchar* glyphRanges(bool fullCharacterSet) {
    // Latin, Greek, Cyrillic and the general punctuation and symbol blocks;
    // the FreeType builder skips code points the font has no glyph for.
    static const ImWchar full[] = {0x0020, 0x024F, 0x0370, 0x03FF, 0x0400, 0x04FF, 0x2000,
                                   0x206F, 0x20A0, 0x20CF, 0x2100, 0x25FF, 0};
    static const ImWchar basic[] = {0x0020, 0x00FF, 0};
    return fullCharacterSet ? full : basic;
}
} // namespace

void GuiBackend::setMouseOverride(const std::optional<MouseOverride>& mouse) {
    mouseOverride() = mouse;
}

std::shared_ptr<GuiBackend> GuiBackend::acquire(void* nativeWindow) {
    // The backends upload the font texture and draw at once: without the
    // window's GL context current there is nothing they could draw into.
    if (nativeWindow == nullptr ||
        glfwGetCurrentContext() != static_cast<GLFWwindow*>(nativeWindow)) {
        return nullptr;
    }
    auto existing = sharedBackend().lock();
    if (existing && existing->window_ == nativeWindow) {
        return existing;
    }
    if (existing) {
        // Another window's context is still held by a panel; a second ImGui
        // context on the same GLFW callbacks would fight over them.
        return nullptr;
    }
    std::shared_ptr<GuiBackend> created(new GuiBackend(nativeWindow));
    sharedBackend() = created;
    return created;
}

GuiBackend::GuiBackend(void* nativeWindow) : window_(nativeWindow) {
    IMGUI_CHECKVERSION();
    context_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    // Nothing of the panel's layout is remembered between runs.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;

    ImGui::StyleColorsDark();
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowRounding = 3.0f;
    style.FrameRounding = 2.0f;
    style.WindowPadding = ImVec2(6.0f, 6.0f);
    style.FramePadding = ImVec2(4.0f, 2.0f);
    style.ItemSpacing = ImVec2(4.0f, 3.0f);
    style.IndentSpacing = 10.0f;
    style.Colors[ImGuiCol_WindowBg].w = 0.85f;

    // Chains to the callbacks the window installed at creation.
    ImGui_ImplGlfw_InitForOpenGL(static_cast<GLFWwindow*>(window_), true);
    ImGui_ImplOpenGL2_Init();
}

GuiBackend::~GuiBackend() {
    ImGui::SetCurrentContext(context_);
    // Once the window is gone its callbacks and GL objects are gone too:
    // touching them would crash, so the context is then left to the process.
    if (appState().nativeWindow != window_) {
        return;
    }
    ImGui_ImplOpenGL2_Shutdown();
    ImGui_ImplGlfw_Shutdown();
    ImGui::DestroyContext(context_);
}

void GuiBackend::rebuildFont() {
    const GuiFontRequest& request = guiFontRequest();
    fontGeneration_ = request.generation;
    textsBlank_ = request.requested && request.path.empty();

    ImGuiIO& io = ImGui::GetIO();
    ImFontAtlas& atlas = *io.Fonts;
    atlas.Clear();
    atlas.FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
    atlas.FontBuilderFlags = request.antialiased
                                 ? 0u
                                 : static_cast<unsigned>(ImGuiFreeTypeBuilderFlags_Monochrome |
                                                         ImGuiFreeTypeBuilderFlags_MonoHinting);

    bool added = false;
    if (!request.path.empty() && readFile(request.path, fontBytes())) {
        ImFontConfig config;
        config.FontDataOwnedByAtlas = false;
        const float pixels = std::clamp(request.pixelSize, 6.0f, 96.0f);
        added = atlas.AddFontFromMemoryTTF(fontBytes().data(), static_cast<int>(fontBytes().size()),
                                           pixels, &config,
                                           glyphRanges(request.fullCharacterSet)) != nullptr;
    }
    if (!added || !atlas.Build()) {
        // The file was checked when it was looked up, but may have changed
        // since; ImGui's built-in font keeps the panel usable.
        atlas.Clear();
        atlas.AddFontDefault();
        atlas.Build();
    }
    ImGui_ImplOpenGL2_DestroyFontsTexture();
    ImGui_ImplOpenGL2_CreateFontsTexture();
}

void GuiBackend::beginFrame() {
    ImGui::SetCurrentContext(context_);
    if (fontGeneration_ != guiFontRequest().generation) {
        rebuildFont();
    }
    ImGui_ImplOpenGL2_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    ImGuiIO& io = ImGui::GetIO();
    // Two panel draws within one clock tick would give a zero time step,
    // which ImGui refuses.
    if (!(io.DeltaTime > 0.0f)) {
        io.DeltaTime = 1.0f / 1000.0f;
    }
    if (const auto& mouse = mouseOverride()) {
        io.MousePos = ImVec2(mouse->x, mouse->y);
        io.MouseDown[0] = mouse->leftDown;
    }
    io.DisplaySize.x = std::max(io.DisplaySize.x, 0.0f);
    io.DisplaySize.y = std::max(io.DisplaySize.y, 0.0f);
    ImGui::NewFrame();
}

void GuiBackend::endFrame() {
    ImGui::Render();
    // The backend saves and restores what it changes except the current
    // colour, which its colour arrays leave undefined; the kit's renderer
    // sets colours per call but must not inherit a stray one.
    glPushAttrib(GL_CURRENT_BIT);
    ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
    glPopAttrib();
}
} // namespace ofkit
