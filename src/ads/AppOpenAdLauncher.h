#pragma once

#include "gameplay/GenericSingletonClass.h"

namespace QZAdmobOpenAds {

/// An app-lifetime singleton that takes part in no ad behaviour: the app-open ad is the ad
/// controller's. When enabled it keeps its object alive across scene loads.
class AppOpenAdLauncher : public gameplay::GenericSingletonClass<AppOpenAdLauncher> {
  public:
    /// Does nothing.
    void LoadAd() {}

  protected:
    void OnEnable() override { engine().DontDestroyOnLoad(gameObject()); }
    /// Does nothing.
    void Start() override {}
};

}  // namespace QZAdmobOpenAds
