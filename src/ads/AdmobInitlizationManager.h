#pragma once

#include "engine/Delegate.h"
#include "engine/StaticCallbackList.h"
#include "gameplay/GenericSingletonClass.h"

namespace ads {

/// An app-lifetime singleton shell with one static callback list that nothing fires.
class AdmobInitlizationManager : public gameplay::GenericSingletonClass<AdmobInitlizationManager> {
  public:
    using admobSDKInitializationAddition = engine::Delegate<void()>;

    /// Safe from any thread.
    static void SubscribeAdmobSdkInitializationAddition(
        const admobSDKInitializationAddition& callback) {
        admobSdkInitializationAddition.Subscribe(callback);
    }
    static void UnsubscribeAdmobSdkInitializationAddition(
        const admobSDKInitializationAddition& callback) {
        admobSdkInitializationAddition.Unsubscribe(callback);
    }
    /// Empties the list; for tests.
    static void ResetStatics() {
        admobSdkInitializationAddition.Clear();
        ResetInstance();
    }

  private:
    static inline engine::StaticCallbackList<void()> admobSdkInitializationAddition;
};

}  // namespace ads
