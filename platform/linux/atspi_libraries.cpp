// ATK, atk-bridge and GLib, loaded when the accessibility thread starts rather than when the program starts.
#include "linux/atspi_libraries.h"

#include "linux/library_calls.h"

namespace atspi {

AtspiCalls calls;

bool loadAtspiCalls() {
    // RTLD_LOCAL: their symbols stay out of the program's own lookups. A
    // library's handle finds the calls of the libraries it loads too.
    void* bridge = dlopen("libatk-bridge-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (bridge == nullptr) return false;
    bool found = true;
#define NOUGHTS_ATSPI_CALL(name) found = findCall(bridge, #name, calls.name) && found;
    NOUGHTS_ATSPI_CALLS(NOUGHTS_ATSPI_CALL)
#undef NOUGHTS_ATSPI_CALL
    return found;
}

}  // namespace atspi
