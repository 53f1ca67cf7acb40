#include "platform/ReviewApi.h"

namespace platform {

// The switch lists every enumerator without a default, so -Wswitch flags a new one here.
const char* ToString(ReviewErrorCode code) {
    switch (code) {
        case ReviewErrorCode::NoError:
            return "NoError";
        case ReviewErrorCode::StoreNotFound:
            return "StoreNotFound";
        case ReviewErrorCode::RequestFlowFailed:
            return "RequestFlowFailed";
        case ReviewErrorCode::LaunchFlowFailed:
            return "LaunchFlowFailed";
        case ReviewErrorCode::InvalidReviewInfo:
            return "InvalidReviewInfo";
        case ReviewErrorCode::Unknown:
            return "Unknown";
    }
    return "?";
}

}  // namespace platform
