#pragma once

#include <string>

namespace analytics {

/// The entry point through which gameplay code sends a named event, such as the level
/// completions ("Level_3_Completed"). It keeps no state: each event goes to the live
/// QZAnalysisManager, which sends it when analytics are on.
///
/// Main thread only.
class FBAnalytics {
  public:
    FBAnalytics() = delete;

    /// Sends the event `s`, fire and forget. With no live analytics manager the event is dropped
    /// after the manager's error line. Otherwise "QZ_" + `s` is logged and `s` itself, without
    /// the prefix, goes to the manager. A failure of the analytics backend is logged and never
    /// reaches the caller.
    static void CustomEvent(const std::string& s);
};

}  // namespace analytics
