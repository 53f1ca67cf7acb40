#pragma once

#include "engine/Component.h"
#include "engine/Task.h"
#include "engine/TypeRegistry.h"

namespace prompts {

/// Runs the store's in-app review flow (platform::ReviewApi) as a timed sequence hosted by this
/// component: a short real-time wait, the request, then the launch. It waits in real time, so
/// it runs while the game's time scale is 0. Destroying the component ends a running sequence
/// and releases its review client, which drops the pending review operation. Main thread only.
class InappReviewManager : public engine::Component {
  public:
    /// Starts one review sequence; several may run side by side, each on its own client.
    void showRateMenu();

    static void Describe(engine::TypeRegistry::Builder<InappReviewManager>& t);

  private:
    /// The review sequence. A request that ends with an error ends it silently.
    engine::Task requireRate();
};

}  // namespace prompts
