/*
 * Gives network reachability and screen orientation a printable name, as a string literal the
 * caller can keep but must not free.
 */
#include "platform/DeviceInfo.h"

namespace platform {

// Each switch lists every enumerator without a default, so -Wswitch flags a new one here.

const char* ToString(NetworkReachability reachability) {
    switch (reachability) {
        case NetworkReachability::NotReachable:
            return "NotReachable";
        case NetworkReachability::ReachableViaCarrierDataNetwork:
            return "ReachableViaCarrierDataNetwork";
        case NetworkReachability::ReachableViaLocalAreaNetwork:
            return "ReachableViaLocalAreaNetwork";
    }
    // The enumerators run from 0 to 2, so a 3 cast to this type ends up here.
    return "?";
}

const char* ToString(ScreenOrientation orientation) {
    switch (orientation) {
        // Zero is a state with its own text; only a number outside 0 to 4 falls through to "?".
        case ScreenOrientation::Unknown:
            return "Unknown";
        case ScreenOrientation::Portrait:
            return "Portrait";
        case ScreenOrientation::PortraitUpsideDown:
            return "PortraitUpsideDown";
        case ScreenOrientation::LandscapeLeft:
            return "LandscapeLeft";
        case ScreenOrientation::LandscapeRight:
            return "LandscapeRight";
    }
    return "?";
}

}  // namespace platform
