#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/simulate/EventRow.h"
#include "app/simulate/PlayerModel.h"
#include "platform/AnalyticsService.h"

namespace engine {
class ClockSource;
}  // namespace engine

namespace app {
class Game;
}  // namespace app

namespace app::simulate {

/// The analytics events of one simulated player's launches, written as event lines
/// (EventLine) to a file of the player's own as the game logs them.
///
/// The events are dated on a calendar of the export: the player's first launch starts at a
/// moment of the first twelve hours of kFirstDayUs drawn from the run's seed and the player,
/// and each later launch starts kGapMinSeconds to kGapMaxSeconds (drawn the same way) after
/// the previous one ended. Within a launch an event's time is the launch's start plus the
/// launch's virtual clock at the event, backgrounded spells included. The draws are the
/// export's own: they change none of the numbers the player model draws.
class PlayerEvents {
  public:
    /// 2026-01-01 00:00:00 UTC, in microseconds since 1970.
    static constexpr std::int64_t kFirstDayUs = 1'767'225'600'000'000;
    static constexpr double kGapMinSeconds = 5.0 * 60.0;
    static constexpr double kGapMaxSeconds = 60.0 * 60.0;

    PlayerEvents(std::filesystem::path file, std::uint64_t runSeed, std::uint64_t player);

    /// The user pseudo id of `player` in the run of `runSeed`: 16 hexadecimal digits, the same
    /// in every launch and variant of the player.
    static std::string PseudoId(std::uint64_t runSeed, std::uint64_t player);

    /// Writes every event `game` logs from now on, timed by `clock` (the launch's); the game's
    /// device and ad network give the device columns. The game and the clock outlive the
    /// launch's events: EndLaunch comes after the game is gone.
    void BeginLaunch(Game& game, const engine::ClockSource& clock);
    /// The launch that began last lasted `seconds` on its clock.
    void EndLaunch(double seconds);
    /// Writes out what is buffered; throws std::runtime_error naming the file when a line
    /// could not be written.
    void Finish();

    std::int64_t events() const { return events_; }

  private:
    void Add(const std::string& name, const std::vector<platform::AnalyticsParameter>& params);

    std::filesystem::path file_;
    std::ofstream out_;
    ModelRandom calendar_;
    std::int64_t launchStartUs_;
    const engine::ClockSource* clock_ = nullptr;
    EventRow row_;
    std::int64_t events_ = 0;
};

/// The events of one launch for PlayerEvents: Attach once the game is made; the launch ends
/// when this goes, after the game. Nothing happens with no PlayerEvents.
class LaunchEvents {
  public:
    LaunchEvents(PlayerEvents* player, const engine::ClockSource& clock)
        : player_(player), clock_(clock) {}
    ~LaunchEvents();
    LaunchEvents(const LaunchEvents&) = delete;
    LaunchEvents& operator=(const LaunchEvents&) = delete;

    void Attach(Game& game);

  private:
    PlayerEvents* player_;
    const engine::ClockSource& clock_;
    bool attached_ = false;
};

/// The file of the events of `variant`'s player `player` in the work folder `work`.
std::filesystem::path PlayerEventsFile(const std::filesystem::path& work, int variant,
                                       std::uint64_t player);

/// Joins `playerFiles` (in player order) into `dir`/events.jsonl, their lines as they are, and
/// `dir`/events.sqlite (platform::SqliteEventTable), one row per line in the same order;
/// replaces those files when they exist. Returns the number of events. Throws
/// std::runtime_error naming the file when one cannot be read or written.
std::int64_t WriteEventExport(const std::vector<std::filesystem::path>& playerFiles,
                              const std::filesystem::path& dir);

}  // namespace app::simulate
