#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Delegate.h"
#include "engine/Ref.h"
#include "engine/StaticCallbackList.h"
#include "engine/Task.h"
#include "engine/TypeRegistry.h"

namespace analytics {

/// Reports how long this component has been running, by minute milestones: it counts real
/// seconds itself from its start and, at 1, 2, 3, 4, 5, 10, 15, ... 50 minutes, sends the
/// milestone's event (through QZAnalysisManager's switch, to platform::AnalyticsService, by
/// name only), sets currentMinutes and fires the milestone's static callback list. Each
/// milestone has its own switch, off unless the scene turns it on; a milestone whose switch is
/// off does nothing at all.
///
/// The count runs in real time, so a time scale of 0 does not hold it; it ignores pause and
/// resume and persists nothing. Main thread only, except subscribing and unsubscribing to the
/// callback lists, which is safe from any thread.
class QZSessionAnalyticsManager : public engine::Component {
  public:
    /// The milestones; each name is the event that it sends.
    enum class SessionThreshold : int {
        Session_1_Minutes = 0,
        Session_2_Minutes = 1,
        Session_3_Minutes = 2,
        Session_4_Minutes = 3,
        Session_5_Minutes = 4,
        Session_10_Minutes = 5,
        Session_15_Minutes = 6,
        Session_20_Minutes = 7,
        Session_25_Minutes = 8,
        Session_30_Minutes = 9,
        Session_35_Minutes = 10,
        Session_40_Minutes = 11,
        Session_45_Minutes = 12,
        Session_50_Minutes = 13,
    };

    // The callback type of each milestone's list.
    using on1minute = engine::Delegate<void()>;
    using on2minute = engine::Delegate<void()>;
    using on3minute = engine::Delegate<void()>;
    using on4minute = engine::Delegate<void()>;
    using on5minute = engine::Delegate<void()>;
    using on10minute = engine::Delegate<void()>;
    using on15minute = engine::Delegate<void()>;
    using on20minute = engine::Delegate<void()>;
    using on25minute = engine::Delegate<void()>;
    using on30minute = engine::Delegate<void()>;
    using on35minute = engine::Delegate<void()>;
    using on40minute = engine::Delegate<void()>;
    using on45minute = engine::Delegate<void()>;
    using on50minute = engine::Delegate<void()>;

    // --- Milestone callback lists ------------------------------------------------------------
    // One static list per milestone, fired when the milestone is reached with its switch on.
    // Their Subscribe and Unsubscribe are the subscription operations (safe from any thread);
    // nothing in the game subscribes, they serve other components.

    static inline engine::StaticCallbackList<void()> on1minuteMethod;
    static inline engine::StaticCallbackList<void()> on2minuteMethod;
    static inline engine::StaticCallbackList<void()> on3minuteMethod;
    static inline engine::StaticCallbackList<void()> on4minuteMethod;
    static inline engine::StaticCallbackList<void()> on5minuteMethod;
    static inline engine::StaticCallbackList<void()> on10minuteMethod;
    static inline engine::StaticCallbackList<void()> on15minuteMethod;
    static inline engine::StaticCallbackList<void()> on20minuteMethod;
    static inline engine::StaticCallbackList<void()> on25minuteMethod;
    static inline engine::StaticCallbackList<void()> on30minuteMethod;
    static inline engine::StaticCallbackList<void()> on35minuteMethod;
    static inline engine::StaticCallbackList<void()> on40minuteMethod;
    static inline engine::StaticCallbackList<void()> on45minuteMethod;
    static inline engine::StaticCallbackList<void()> on50minuteMethod;

    // --- Further fields ---------------------------------------------------------------------

    /// The minutes of the last milestone sent; 0 until the first.
    int currentMinutes = 0;
    /// The component created last; a destroyed one reads as none.
    static inline engine::Ref<QZSessionAnalyticsManager> Instance;

    /// Seconds counted before the last check; the sequence ends after it.
    static constexpr int kLastCount = 3000;

    /// Forgets Instance and empties the fourteen lists; for tests.
    static void ResetStatics();

    static void Describe(engine::TypeRegistry::Builder<QZSessionAnalyticsManager>& t);

  protected:
    void Awake() override;
    /// Starts the milestone sequence.
    void Start() override;

  private:
    // Scene settings: one switch per milestone, off unless configured.
    bool for1minutes = false;
    bool for2minutes = false;
    bool for3minutes = false;
    bool for4minutes = false;
    bool for5minutes = false;
    bool for10minutes = false;
    bool for15inutes = false;
    bool for20inutes = false;
    bool for25inutes = false;
    bool for30inutes = false;
    bool for35inutes = false;
    bool for40inutes = false;
    bool for45inutes = false;
    bool for50inutes = false;

    struct Milestone;
    static const Milestone kMilestones[14];

    /// Half a second, the analytics manager's presence, then 3001 one-second steps, each ending
    /// on its deadline from the start.
    engine::Task CountSession();
    /// Sends `eventName` when the analytics manager is there and sending; a backend failure
    /// is logged and the milestone is not retried.
    void SendAnalytics(const std::string& eventName);
};

}  // namespace analytics
