#include "ofAppRunner.h"

#include "ofAppGLFWWindow.h"
#include "ofAppState.h"
#include "ofFrameTiming.h"
#include "ofGLRenderer.h"
#include "ofLog.h"
#include "ofMath.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

namespace {
// Created by ofSetupOpenGL before the application object exists, destroyed
// by ofRunApp after it.
std::unique_ptr<ofAppGLFWWindow>& theWindow() {
    static std::unique_ptr<ofAppGLFWWindow> window;
    return window;
}

// The first stop only notes the signal: the loop finishes its turn and
// leaves normally, so the application and its audio stream are torn down as
// on a window close. A second one ends the process at once, whatever it is
// waiting for, as users expect of a second Ctrl-C. The settings and the
// exports are written under a temporary name and renamed when complete, so
// no file is left half-written under its own name.
extern "C" void onStopSignal(int signal) {
    if (ofkit::stopSignalReceived() != 0) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    ofkit::noteStopSignal(signal);
}

void installSignalHandlers() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // An abort sent from outside (kill -ABRT) ends the program as the other
    // stop signals do. A failed assertion still ends the process at once:
    // abort() puts the default action back and raises the signal again when
    // the handler returns.
    for (int signal : {SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGABRT}) {
        sigaction(signal, &action, nullptr);
    }
}

std::int64_t nowMicros() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}
} // namespace

void ofSetupOpenGL(int w, int h, ofWindowMode /*mode*/) {
    // Before anything that can take a while: a stop that comes while the
    // window opens or the audio input starts must still end the program
    // the normal way.
    installSignalHandlers();
    auto window = std::make_unique<ofAppGLFWWindow>();
    std::string error;
    if (!window->open(w, h, error)) {
        ofLogFatalError("ofAppGLFWWindow") << error;
        window.reset();
        std::exit(EXIT_FAILURE);
    }
    auto& state = ofkit::appState();
    // Once the context is ready: swaps wait for the display, shapes blend.
    state.verticalSync = true;
    window->applyRequests();
    theWindow() = std::move(window);
}

int ofRunApp(std::unique_ptr<ofBaseApp> app) {
    auto& window = theWindow();
    if (!window) {
        ofLogFatalError("ofAppRunner") << "ofRunApp(): no window, ofSetupOpenGL() must come first";
        return 1;
    }
    if (!app) {
        window.reset();
        return 0;
    }
    ofSeedRandom();

    auto renderer = std::make_unique<ofGLRenderer>();
    ofSetCurrentRenderer(renderer.get());
    auto& state = ofkit::appState();
    state.frameNum = 0;

    app->setup();

    ofkit::FrameTiming timing;
    while (!window->shouldClose() && ofkit::stopSignalReceived() == 0 && !state.exitRequested) {
        const std::int64_t wait = timing.sleepBeforeFrame(nowMicros(), state.targetFrameRate);
        if (wait > 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(wait));
        }
        timing.frameStarted(nowMicros());
        state.frameRate = timing.frameRate();
        window->applyRequests();

        app->update();
        ofkit::runFrameUpdateListeners();

        renderer->startFrame(state.width, state.height);
        app->draw();
        ++state.frameNum;

        window->swapBuffers();
        window->pollEvents();
        if (window->queue().dispatch(*app)) {
            window->requestClose();
        }
    }

    app->exit();
    // The panel and the mesh buffers release GL objects in their
    // destructors, so the application goes while the context still exists.
    app.reset();
    ofSetCurrentRenderer(nullptr);
    renderer.reset();
    window.reset();
    return 0;
}
