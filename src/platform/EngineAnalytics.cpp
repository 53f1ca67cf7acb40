#include "platform/EngineAnalytics.h"

namespace platform {

// The switch lists every enumerator without a default, so -Wswitch flags a new one here.
const char* ToString(EngineAnalyticsResult result) {
    switch (result) {
        case EngineAnalyticsResult::Ok:
            return "Ok";
        case EngineAnalyticsResult::NotInitialized:
            return "NotInitialized";
        case EngineAnalyticsResult::Disabled:
            return "Disabled";
        case EngineAnalyticsResult::TooManyParameters:
            return "TooManyParameters";
        case EngineAnalyticsResult::TooLarge:
            return "TooLarge";
        case EngineAnalyticsResult::RateLimited:
            return "RateLimited";
        case EngineAnalyticsResult::InvalidData:
            return "InvalidData";
    }
    return "?";
}

}  // namespace platform
