#include "prompts/InappReviewManager.h"

#include <memory>
#include <utility>

#include "engine/AsyncOperation.h"
#include "engine/Describe.h"
#include "engine/Engine.h"
#include "platform/ReviewApi.h"

namespace prompts {
namespace {

/// Seconds of real time before the request, so that the dialog that started the flow is gone.
constexpr double kRequestDelaySeconds = 0.1;

struct RequestResult {
    platform::ReviewErrorCode code = platform::ReviewErrorCode::Unknown;
    std::shared_ptr<platform::ReviewInfo> info;
};

}  // namespace

void InappReviewManager::Describe(engine::TypeRegistry::Builder<InappReviewManager>& t) {
    t.Method<&InappReviewManager::showRateMenu>("showRateMenu");
}

void InappReviewManager::showRateMenu() {
    StartSequence(requireRate());
}

engine::Task InappReviewManager::requireRate() {
    co_await engine::WaitForSecondsRealtime{kRequestDelaySeconds};

    // The client lives in this sequence: ending the sequence releases it.
    std::shared_ptr<platform::ReviewClient> client =
        engine().services().Require<platform::ReviewApi>().CreateClient();

    engine::AsyncOperation<RequestResult> request;
    client->RequestReviewFlow(
        [request](platform::ReviewErrorCode code, std::shared_ptr<platform::ReviewInfo> info) {
            request.Complete(RequestResult{code, std::move(info)});
        });
    const RequestResult result = co_await request;
    if (result.code != platform::ReviewErrorCode::NoError) {
        co_return;
    }

    engine::AsyncOperation<platform::ReviewErrorCode> launch;
    client->LaunchReviewFlow(result.info,
                             [launch](platform::ReviewErrorCode code) { launch.Complete(code); });
    // The outcome of the launch is not examined.
    co_await launch;
}

}  // namespace prompts
