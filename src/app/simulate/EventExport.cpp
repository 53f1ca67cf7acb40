/*
 * Records the analytics events of simulated players on an invented calendar and merges them into
 * one export, as JSON lines and as an SQLite table. Each player has a working file: a launch
 * attaches a listener to the game's analytics, every event becomes a line stamped with calendar
 * time, and the end of the launch moves the calendar on. Finish has to run before WriteEventExport
 * reads a player's file, because lines may still be buffered until then.
 */
#include "app/simulate/EventExport.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <utility>

#include "app/Game.h"
#include "app/PlatformServices.h"
#include "backends/sim/SimAnalyticsService.h"
#include "backends/sim/SimMediationSdk.h"
#include "backends/sqlite/SqliteEventTable.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "platform/DeviceInfo.h"

namespace app::simulate {
namespace {

namespace fs = std::filesystem;

// Which of a player's numbers the export's own draws come from (the player model uses others).
constexpr std::uint64_t kPseudoIdDraw = 0xFFFF'FFFDu;
constexpr std::uint64_t kCalendarDraw = 0xFFFF'FFFCu;
constexpr double kFirstLaunchWithinSeconds = 12.0 * 3600.0;

// Every shipped device profile is a phone.
constexpr const char* kDeviceCategory = "mobile";

// Rounds to the nearest microsecond instead of cutting off, so a product that lands just below a
// whole number does not lose one: 0.25 s gives 250000.
std::int64_t Microseconds(double seconds) {
    return static_cast<std::int64_t>(std::llround(seconds * 1e6));
}

/// "ANDROID" or "IOS" from the operating system the device reports ("iOS 17.2", "Android OS
/// 12 / API-31 (...)"); another system's first word in capitals.
std::string PlatformOf(std::string_view system) {
    if (system.starts_with("iOS")) {
        return "IOS";
    }
    if (system.starts_with("Android")) {
        return "ANDROID";
    }
    // Without a space, find returns npos and the whole text is taken. Only ASCII letters change,
    // whatever the locale: "Linux 6.1" gives "LINUX", and an empty text stays empty.
    std::string word(system.substr(0, system.find(' ')));
    for (char& c : word) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return word;
}

}  // namespace

// The stream opens file_, not the moved-from parameter, so file_ must be declared before out_ in
// the class.
PlayerEvents::PlayerEvents(fs::path file, std::uint64_t runSeed, std::uint64_t player)
    : file_(std::move(file)),
      out_(file_, std::ios::binary | std::ios::trunc),
      calendar_(ModelRandom::SeedFor(runSeed, player, kCalendarDraw)) {
    if (!out_) {
        throw std::runtime_error("cannot write " + file_.string());
    }
    // A draw of 0.5 puts the first launch 6 hours after kFirstDayUs.
    launchStartUs_ = kFirstDayUs + Microseconds(calendar_.Uniform() * kFirstLaunchWithinSeconds);
    row_.userPseudoId = PseudoId(runSeed, player);
}

// Sixteen hex digits padded with zeros, so 255 would read 00000000000000ff; with the terminator
// that takes 17 of the 20 characters. The variant is not part of the seed, so a player number
// keeps its id across variants.
std::string PlayerEvents::PseudoId(std::uint64_t runSeed, std::uint64_t player) {
    char text[20];
    std::snprintf(
        text, sizeof text, "%016llx",
        static_cast<unsigned long long>(ModelRandom::SeedFor(runSeed, player, kPseudoIdDraw)));
    return text;
}

// Fills the columns that stay the same for the whole launch before listening, so that each event's
// row already has them. The listener holds this object's address and the clock is kept by pointer,
// so both must stay in place while the game can report events.
void PlayerEvents::BeginLaunch(Game& game, const engine::ClockSource& clock) {
    clock_ = &clock;
    const auto& device = game.engine().services().Require<platform::DeviceInfo>();
    row_.platform = PlatformOf(device.OperatingSystem());
    row_.appVersion = device.AppVersion();
    row_.deviceCategory = kDeviceCategory;
    row_.deviceModel = device.DeviceModel();
    row_.country = game.platformServices().mediation().countryCode();
    game.platformServices().analytics().SetEventListener(
        [this](const std::string& name, const std::vector<platform::AnalyticsParameter>& params) {
            Add(name, params);
        });
}

// Valid only between BeginLaunch and EndLaunch, as clock_ is null outside them. Only time, name
// and parameters are replaced in the shared row.
void PlayerEvents::Add(const std::string& name,
                       const std::vector<platform::AnalyticsParameter>& params) {
    row_.timestampUs = launchStartUs_ + Microseconds(clock_->RealSeconds());
    row_.name = name;
    row_.parameters = params;
    out_ << EventLine(row_) << '\n';
    ++events_;
}

// The next launch starts after this one's length plus a random gap. Gaps come from one random
// sequence per player, so launches must end in the same order for a run to repeat its timestamps.
void PlayerEvents::EndLaunch(double seconds) {
    clock_ = nullptr;
    const double gap = kGapMinSeconds + calendar_.Uniform() * (kGapMaxSeconds - kGapMinSeconds);
    launchStartUs_ += Microseconds(seconds) + Microseconds(gap);
}

// Stream errors stay set, so this one check also reports a write that failed earlier in Add.
void PlayerEvents::Finish() {
    out_.flush();
    if (!out_) {
        throw std::runtime_error("cannot write " + file_.string());
    }
}

// Being in the destructor, this also moves the calendar on when an exception ends the launch. The
// game must report no event afterwards, since EndLaunch clears the clock.
LaunchEvents::~LaunchEvents() {
    if (attached_) {
        player_->EndLaunch(clock_.RealSeconds());
    }
}

// Without a player nothing is recorded. The flag is set last, so a BeginLaunch that throws is not
// followed by EndLaunch.
void LaunchEvents::Attach(Game& game) {
    if (player_ != nullptr) {
        player_->BeginLaunch(game, clock_);
        attached_ = true;
    }
}

// Variant 1 and player 42 give v1-p42.jsonl; both are in the name because player numbers can recur
// across variants.
fs::path PlayerEventsFile(const fs::path& work, int variant, std::uint64_t player) {
    return work / ("v" + std::to_string(variant) + "-p" + std::to_string(player) + ".jsonl");
}

// Rows follow the order of playerFiles and, within a file, the order of its lines; nothing is
// sorted here. Earlier export lines are overwritten.
std::int64_t WriteEventExport(const std::vector<fs::path>& playerFiles, const fs::path& dir) {
    fs::create_directories(dir);
    const fs::path linesFile = dir / "events.jsonl";
    std::ofstream lines(linesFile, std::ios::binary | std::ios::trunc);
    if (!lines) {
        throw std::runtime_error("cannot write " + linesFile.string());
    }
    platform::SqliteEventTable table(dir / "events.sqlite");
    for (const fs::path& file : playerFiles) {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            throw std::runtime_error("cannot read " + file.string());
        }
        for (std::string line; std::getline(in, line);) {
            // The line is copied as it stands and the table's row is parsed from the same text, so
            // both outputs hold the same events.
            lines << line << '\n';
            const EventRow row = ReadEventLine(line);
            const std::string date = EventDate(row.timestampUs);
            const std::string params = EventParamsJson(row.parameters);
            table.Add({date, row.timestampUs, row.name, params, &row.parameters, row.userPseudoId,
                       row.platform, row.appVersion, row.deviceCategory, row.deviceModel,
                       row.country});
        }
    }
    // Flushed before the check so that buffered lines count too; a failure throws before the table
    // is finished.
    lines.flush();
    if (!lines) {
        throw std::runtime_error("cannot write " + linesFile.string());
    }
    table.Finish();
    return table.rows();
}

}  // namespace app::simulate
