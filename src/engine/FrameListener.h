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
};

}  // namespace engine
