#include "platform/AttributionSdk.h"

namespace platform {

// The switch lists every enumerator without a default, so -Wswitch flags a new one here.
const char* ToString(AppStoreType type) {
    switch (type) {
        case AppStoreType::Unspecified:
            return "Unspecified";
        case AppStoreType::GooglePlay:
            return "GooglePlay";
        case AppStoreType::AmazonStore:
            return "AmazonStore";
        case AppStoreType::Other:
            return "Other";
    }
    return "?";
}

}  // namespace platform
