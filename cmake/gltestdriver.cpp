// SPDX-License-Identifier: MIT
// Linked into every OpenGL test (qvn_add_qtest GL). Mesa unloads its driver when the last GL
// display closes, before LeakSanitizer looks; the driver's own allocations then show up under
// an unknown module that no suppression can name. Loading the driver first, marked never to be
// unloaded, keeps its name on those reports, so cmake/lsan.supp can list it.
#include <dlfcn.h>
#include <initializer_list>

namespace {

const bool driverPinned = [] {
    for (const char *path : { "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "swrast_dri.so" }) {
        if (dlopen(path, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE))
            return true;
    }
    return false;
}();

} // namespace
