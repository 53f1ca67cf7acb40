#pragma once

namespace engine {

class Engine;

/// A platform part that takes its turn in the frame (see Lifecycle.h): pointer input samples in
/// EarlyFrame, physics steps in FixedStep, renderers collect their data in LateFrame.
class FrameListener {
  public:
    virtual ~FrameListener() = default;
    virtual void EarlyFrame(Engine& /*engine*/) {}
    /// One fixed step of `dt` scaled seconds.
    virtual void FixedStep(Engine& /*engine*/, float /*dt*/) {}
    virtual void LateFrame(Engine& /*engine*/) {}
    /// The app went to the background (true) or came back (false), after the components have
    /// heard of it (Engine::SetApplicationPaused).
    virtual void ApplicationPaused(Engine& /*engine*/, bool /*paused*/) {}
};

}  // namespace engine
