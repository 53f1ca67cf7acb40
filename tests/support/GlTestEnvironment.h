#pragma once

#include <dlfcn.h>

#include <cstdlib>
#include <initializer_list>

namespace testing_support {

/// Prepares a test binary for drawing with Mesa through SDL's offscreen (EGL) driver: no
/// display is needed, and the picture is the same as in a window. Call before GL starts.
///
/// NOTE: Mesa's driver libraries are unloaded when the last GL context goes, before
/// LeakSanitizer looks; the driver's few static allocations then show as leaks of an unknown
/// module. Loading the libraries once more with RTLD_NODELETE keeps them mapped to the end.
/// The software rasteriser is also told to draw in the thread that asks and to keep no shader
/// cache thread (unless the environment says otherwise): a test that drew then leaves no driver
/// threads behind for LeakSanitizer's tracer to stop at exit, which has crashed on them under
/// load. The pictures are the same either way.
inline void PrepareOffscreenGl() {
    static const bool done = [] {
        setenv("LP_NUM_THREADS", "0", /*overwrite=*/0);
        setenv("MESA_SHADER_CACHE_DISABLE", "true", /*overwrite=*/0);
        for (const char* library : {"libEGL_mesa.so.0", "libGLX_mesa.so.0", "libglapi.so.0",
                                    "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
                                    "/usr/lib/x86_64-linux-gnu/dri/kms_swrast_dri.so"}) {
            // A library that is not there is simply not used.
            dlopen(library, RTLD_NOW | RTLD_NODELETE);
        }
        return true;
    }();
    (void)done;
}

}  // namespace testing_support
