/*
 * Keeps the delayed calls in an unsorted list that `After` fills and `EarlyFrame` scans each
 * frame, posting those that are due.
 */
#include "backends/sim/SimTimers.h"

#include <algorithm>
#include <utility>

#include "engine/Engine.h"

namespace platform::sim {

SimTimers::SimTimers(engine::Engine& engine) : engine_(engine) {
    engine_.AddFrameListener(this);
}

SimTimers::~SimTimers() {
    engine_.RemoveFrameListener(this);
}

void SimTimers::After(double seconds, std::function<void()> call) {
    const engine::Time& time = engine_.time();
    // A negative delay counts as 0. Asked for in frame 5, such a call is posted in frame 6 at the
    // earliest, because `EarlyFrame` requires a later frame.
    pending_.push_back(Pending{time.realtimeSinceStartup() + std::max(0.0, seconds),
                               time.frameCount(), nextOrder_++, std::move(call)});
}

void SimTimers::EarlyFrame(engine::Engine& engine) {
    const double now = engine.time().frameRealtime();
    const std::int64_t frame = engine.time().frameCount();
    std::vector<Pending> due;
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->due <= now && it->askedInFrame < frame) {
            due.push_back(std::move(*it));
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    // `std::sort` is not stable, so ties need `order`.
    std::sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    for (Pending& p : due) {
        engine.PostToMainThread(std::move(p.call));
    }
}

}  // namespace platform::sim
