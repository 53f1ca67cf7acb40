/*
 * Copies fetched remote entries into the process-wide values that the game reads. Describe
 * publishes the four handlers by name so that a scene can attach them to entries; each handler
 * then takes the number or the boolean of the entry it receives and logs the result.
 */
#include "analytics/FbRemoteValues.h"

#include <string>

#include "engine/Describe.h"
#include "engine/Log.h"

namespace analytics {
namespace {

const char* BoolText(bool value) {
    return value ? "True" : "False";
}

}  // namespace

void FbRemoteValues::Describe(engine::TypeRegistry::Builder<FbRemoteValues>& t) {
    t.Method<&FbRemoteValues::InterstitialLevelGap>("InterstitialLevelGap")
        .Method<&FbRemoteValues::BannerAdEnabled>("BannerAdEnabled")
        .Method<&FbRemoteValues::OpenAdEnabled>("OpenAdEnabled")
        .Method<&FbRemoteValues::InterGap10Onward>("InterGap10Onward");
}

// The entry already holds the fetched value when its listeners run, so an entry with
// DefaultValue_Number 3 sets the gap to 3 and logs "RemoteConfig_InterstitialLevelGapFetched 3".
void FbRemoteValues::InterstitialLevelGap(FirebaseRemoteData& data) {
    interstitialLevelGap = data.DefaultValue_Number;
    engine::Log::Info("RemoteConfig_InterstitialLevelGapFetched " +
                      std::to_string(interstitialLevelGap));
}

void FbRemoteValues::BannerAdEnabled(FirebaseRemoteData& data) {
    bannerAdEnabled = data.DefaultValue_Boolean;
    engine::Log::Info(std::string("RemoteConfig_BannerAdEnabledFetched ") +
                      BoolText(bannerAdEnabled));
}

void FbRemoteValues::OpenAdEnabled(FirebaseRemoteData& data) {
    openAdEnabled = data.DefaultValue_Boolean;
    engine::Log::Info(std::string("RemoteConfig_OpenAdEnabledFetched ") + BoolText(openAdEnabled));
}

void FbRemoteValues::InterGap10Onward(FirebaseRemoteData& data) {
    interGap10Onward = data.DefaultValue_Number;
    engine::Log::Info("RemoteConfig_InterGap10OnwardFetched " + std::to_string(interGap10Onward));
}

void FbRemoteValues::ResetStatics() {
    // Assigning into the existing record keeps the four references bound to it, so their readers
    // see the defaults at once.
    state_ = State{};
}

}  // namespace analytics
