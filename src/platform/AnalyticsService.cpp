/*
 * Turns the analytics enums into text that matches their enumerator names. The overloads share one
 * name, so the argument's type picks the switch, and none of them keeps state. Each returns a
 * string literal, which lives as long as the program, so a caller may keep the pointer and must
 * not free it.
 */
#include "platform/AnalyticsService.h"

namespace platform {

// Each switch lists every enumerator without a default, so -Wswitch flags a new one here.

const char* ToString(ConsentType type) {
    switch (type) {
        case ConsentType::AdUserData:
            return "AdUserData";
        case ConsentType::AnalyticsStorage:
            return "AnalyticsStorage";
        case ConsentType::AdPersonalization:
            return "AdPersonalization";
        case ConsentType::AdStorage:
            return "AdStorage";
    }
    // Reached only by a value outside the enumeration, such as a cast 4; without it the function
    // would end with no result, which is undefined behaviour.
    return "?";
}

const char* ToString(ConsentStatus status) {
    switch (status) {
        case ConsentStatus::Granted:
            return "Granted";
        case ConsentStatus::Denied:
            return "Denied";
    }
    return "?";
}

const char* ToString(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available:
            return "Available";
        case DependencyStatus::UnavailableDisabled:
            return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid:
            return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing:
            return "UnavailableMissing";
        case DependencyStatus::UnavailableUpdateRequired:
            return "UnavailableUpdateRequired";
        case DependencyStatus::UnavailableOther:
            return "UnavailableOther";
    }
    return "?";
}

}  // namespace platform
