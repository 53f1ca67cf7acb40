#pragma once

namespace platform::sim {

/// The attribution account key of the sandbox: not a secret, since no real attribution service
/// knows it. The game uses it, with the sandbox ad network's test account, when its data folder
/// holds no ad settings file, so that a fresh installation connects install attribution too.
struct SandboxAttributionKey {
    static constexpr const char* kAccountKey = "SANDBOXATTRIBUTIONTESTKEY0000000";
};

}  // namespace platform::sim
