#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Random.h"
#include "engine/serialization/JsonFwd.h"
#include "platform/AnalyticsService.h"
#include "platform/MediationSdk.h"
#include "platform/RemoteConfigService.h"

namespace platform::sim {

/// What a fault is injected into: the ad unit of one format, the remote-configuration backend or
/// the analytics backend.
enum class FaultTarget { Banner, MRec, Interstitial, Rewarded, AppOpen, Remote, Analytics };

/// What goes wrong. Each kind has its occasion, the event it may act on: a load of the unit
/// (NoFill, Late, NoAnswer), a show call of the unit (Duplicate, RewardAfterClose,
/// RewardWithoutClose, EndCard, DisplayFailed, Stray), a notification of the unit
/// (WorkerThread), a fetch (FetchFailure, Throttle, Pending, Unreadable) or a dependency check
/// (DependencyFails).
enum class FaultKind {
    /// The load fails with NoFill.
    NoFill,
    /// The load answers `seconds` later than it would.
    Late,
    /// The load is never answered.
    NoAnswer,
    /// Every notification of the show comes twice, the copy right after the original.
    Duplicate,
    /// Rewarded: the reward comes after the hidden notification.
    RewardAfterClose,
    /// Rewarded: the reward comes and the hidden notification never does.
    RewardWithoutClose,
    /// Rewarded: the reward comes at the end of the video, the hidden notification `seconds`
    /// later, when the user leaves the end card (the ad stays on screen until then).
    EndCard,
    /// The show of a loaded ad fails with the unit's displayErrorCode; the ad is used up.
    DisplayFailed,
    /// `seconds` after the show ended, its closing notifications (the reward it earned, then
    /// hidden) come once more, naming the ended show.
    Stray,
    /// The notification is raised on a worker thread, which posts it to the main thread.
    WorkerThread,
    /// The notification is raised and handled on a worker thread and never handed to the main
    /// thread, which waits for it: a network that breaks its promise of main-thread delivery.
    OffMain,
    /// The fetch fails with `reason`.
    FetchFailure,
    /// The fetch fails with reason Throttled, the throttle ending `seconds` after the answer.
    Throttle,
    /// The fetch is never answered: its task runs for ever.
    Pending,
    /// The fetched document does not read as JSON: the fetch fails with reason Error.
    Unreadable,
    /// The analytics dependency check answers `status`.
    DependencyFails,
};

const char* ToString(FaultTarget target);
const char* ToString(FaultKind kind);

/// Which occasions of its kind a fault acts on, counted from 1 for each fault.
struct FaultWhen {
    enum class Mode {
        /// Every occasion.
        Always,
        /// The `n`th only.
        Nth,
        /// The `n`th and every later one.
        From,
        /// Each with `chance` (0 to 1), drawn from the fault's own generator.
        Chance,
    };
    Mode mode = Mode::Always;
    std::uint64_t n = 1;
    double chance = 1.0;
};

/// One fault to inject.
struct Fault {
    FaultTarget target = FaultTarget::Interstitial;
    FaultKind kind = FaultKind::NoFill;
    /// Late, EndCard, Stray, Throttle: the seconds of the run's clock it is about.
    double seconds = 0.0;
    /// FetchFailure.
    FetchFailureReason reason = FetchFailureReason::Error;
    /// DependencyFails.
    DependencyStatus status = DependencyStatus::UnavailableOther;
    FaultWhen when;
};

/// The fault as it is written on the command line: "rewarded:late=5@50%".
std::string ToString(const Fault& fault);
/// "interstitial:no-fill, rewarded:late=5@2"; "none" for an empty list.
std::string Describe(const std::vector<Fault>& faults);

/// Reads one fault written as TARGET:KIND[=VALUE][@WHEN] (docs/faults.md has the grammar).
/// Returns what is wrong with `text`, naming the part and what it takes; empty, with `out` set,
/// when nothing is.
std::string ParseFault(std::string_view text, Fault& out);

/// A fault of a format's section of the mediation settings file, the vocabulary of ParseFault
/// as JSON: {"kind": "late", "seconds": 5, "chance": 0.5}; "nth": N or "from": N in place of
/// "chance" picks occasions by number.
struct FaultEntry {
    std::string kind;
    std::optional<double> seconds;
    std::optional<double> chance;
    std::optional<std::uint64_t> nth;
    std::optional<std::uint64_t> from;

    static void Describe(engine::serial::Schema<FaultEntry>& s);

    /// The fault of `target` this entry gives; what is wrong with it when there is something,
    /// empty otherwise.
    std::string ToFault(FaultTarget target, Fault& out) const;
};

/// The faults of a run and their occasions: which fault acts on each. Deterministic: the
/// occasions are counted per fault, and a fault with a chance draws from a generator of its
/// own, seeded by the run's seed and its place in the list, so one seed and one list give the
/// same faults whatever else the run draws. Main thread only.
class FaultDice {
  public:
    FaultDice() = default;
    FaultDice(std::vector<Fault> faults, std::uint64_t seed);

    /// Counts one occasion of `kind` for `target` for every fault of that kind and target, and
    /// returns the first of them that acts on it; none when none does. A caller asks once per
    /// occasion, whatever it then does, so that the counts stay true.
    const Fault* Roll(FaultTarget target, FaultKind kind);
    /// The occasion number the last Roll that returned `fault` counted for it.
    std::uint64_t Occasion(const Fault& fault) const;

    const std::vector<Fault>& faults() const { return faults_; }
    bool empty() const { return faults_.empty(); }

  private:
    std::vector<Fault> faults_;
    std::vector<std::uint64_t> occasions_;
    std::vector<engine::Random> random_;
};

/// The target of the ad unit of `format`.
FaultTarget TargetOf(AdFormat format);

}  // namespace platform::sim
