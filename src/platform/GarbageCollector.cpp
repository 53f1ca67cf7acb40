#include "platform/GarbageCollector.h"

namespace platform {

// The switch lists every enumerator without a default, so -Wswitch flags a new one here.
const char* ToString(GarbageCollectorMode mode) {
    switch (mode) {
        case GarbageCollectorMode::Disabled:
            return "Disabled";
        case GarbageCollectorMode::Enabled:
            return "Enabled";
    }
    return "?";
}

}  // namespace platform
