#pragma once

#include <string>

#include "engine/StaticCallbackList.h"

namespace analytics {

/// Which sender handed a named event on.
enum class NamedEventSource {
    /// FBAnalytics::CustomEvent: the game's own events ("Level_5_Completed").
    EventFacade,
    /// QZSessionAnalyticsManager: the per-minute session count ("Session_1_Minutes").
    SessionMinutes,
    /// QZSessionTimeManager: the time since start-up ("Session_5_Minute").
    SessionTime,
};

/// The notice of each named event its sender passes on, at the moment it writes the event's
/// "QZ_" log line: the same events, so that a tool can follow them without reading the log.
/// Static callback list; subscribers run on the main thread, where the senders run.
class NamedEvents {
  public:
    using Listener = engine::Delegate<void(NamedEventSource source, const std::string& name)>;

    static void Subscribe(const Listener& listener) { list().Subscribe(listener); }
    static void Unsubscribe(const Listener& listener) { list().Unsubscribe(listener); }
    static void Fire(NamedEventSource source, const std::string& name) {
        list().Fire(source, name);
    }
    /// Forgets every subscriber; for the tests.
    static void ResetStatics() {
        list() = engine::StaticCallbackList<void(NamedEventSource, const std::string&)>{};
    }

  private:
    static engine::StaticCallbackList<void(NamedEventSource, const std::string&)>& list() {
        static engine::StaticCallbackList<void(NamedEventSource, const std::string&)> events;
        return events;
    }
};

}  // namespace analytics
