#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/MediationSdk.h"

namespace engine {
class Time;
}  // namespace engine

namespace app {

/// One thing the ad layer did or heard: a call it made to the mediation SDK, a notification
/// the SDK delivered, or a decision it took.
struct AdTimelineEntry {
    enum class Kind { Call, Notification, Decision };

    /// Numbers the entries of a run from 1, in the order they were added; set by Add.
    std::uint64_t seq = 0;
    std::int64_t frame = 0;
    /// Scaled game seconds and real seconds since start-up.
    double gameSeconds = 0.0;
    double realSeconds = 0.0;
    /// Made on the main thread (false: a worker thread).
    bool mainThread = true;
    Kind kind = Kind::Call;
    /// The ad format it concerns; none for the SDK's start-up and consent.
    std::optional<platform::AdFormat> format;
    std::string text;

    /// "#12 frame 340, game 5.65 s, real 5.65 s, main, call Interstitial: ShowInterstitial ..."
    std::string Line() const;
};

const char* ToString(AdTimelineEntry::Kind kind);

/// The last kCapacity entries of a run, oldest first. Add is safe from any thread: an entry
/// made off the main thread carries the frame and times of the main thread's last entry, as
/// a worker cannot read the frame clock.
class AdTimeline {
  public:
    static constexpr std::size_t kCapacity = 500;

    /// `time` is the engine's frame time, read on the main thread; it outlives this. The
    /// thread that constructs the timeline is the main thread.
    explicit AdTimeline(const engine::Time& time);

    /// An entry stamped now (frame, game and real seconds, thread), ready for Add.
    AdTimelineEntry Make(AdTimelineEntry::Kind kind, std::optional<platform::AdFormat> format,
                         std::string text) const;
    /// Appends `entry`, numbering it; the oldest entry goes once kCapacity are held. Returns
    /// its number.
    std::uint64_t Add(AdTimelineEntry entry);
    /// Make and Add in one.
    std::uint64_t Add(AdTimelineEntry::Kind kind, std::optional<platform::AdFormat> format,
                      std::string text);

    /// The entries held, oldest first; with `format`, only those of that format.
    std::vector<AdTimelineEntry> Entries(
        std::optional<platform::AdFormat> format = std::nullopt) const;
    /// The entries held numbered from `first` to `last`, both included.
    std::vector<AdTimelineEntry> Range(std::uint64_t first, std::uint64_t last) const;
    /// The number of the last entry added; 0 before the first.
    std::uint64_t lastSeq() const;

    bool OnMainThread() const { return std::this_thread::get_id() == mainThread_; }

  private:
    const engine::Time& time_;
    std::thread::id mainThread_;
    mutable std::mutex mutex_;
    std::deque<AdTimelineEntry> entries_;
    std::uint64_t lastSeq_ = 0;
    /// The stamp of the last entry made on the main thread, for entries of other threads.
    AdTimelineEntry lastMainStamp_;
};

}  // namespace app
