#pragma once
// Mesa's GL driver is unloaded when GLFW terminates and leaves a few
// allocations behind, which LeakSanitizer could then not tell from ours.
// Included by a GL test file, this keeps the driver loaded for the life of the
// test executable, so that its allocations stay reachable; the file's own
// __lsan_default_suppressions lets any left over through by library name.

#include <dlfcn.h>

#include <initializer_list>

namespace {
const bool glDriverKeptLoaded = [] {
    for (const char* lib : {"libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"}) {
        dlopen(lib, RTLD_NOW | RTLD_NODELETE);
    }
    return true;
}();
} // namespace
