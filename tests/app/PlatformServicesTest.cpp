/*
 * Builds the headless game on a temporary data folder and checks how its platform services are
 * wired, how options select a device and a remote configuration, how simulated ads and remote
 * fetches follow the device's network, and how runs are recorded. A table pairs platform headers
 * with probes on the engine's services, and one test holds that table against the source folder so
 * the wiring test cannot miss a header. Time is virtual: the tests advance a shared clock and tick
 * the engine themselves. Results are read from the engine's services, from captured log lines and
 * from a record file with one JSON object per line.
 */
#include "app/PlatformServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "adpolicy/AdConstants.h"
#include "ads/AdsTypes.h"
#include "analytics/AnalyticsTypes.h"
#include "app/Game.h"
#include "app/Options.h"
#include "backends/sim/NetworkSwitchDeviceInfo.h"
#include "backends/sim/SimRecord.h"
#include "builtins/PhysicsSystem.h"
#include "engine/Clock.h"
#include "platform/AnalyticsService.h"
#include "platform/AndroidBridge.h"
#include "platform/AttributionSdk.h"
#include "platform/AudioOutput.h"
#include "platform/DeviceInfo.h"
#include "platform/EngineAnalytics.h"
#include "platform/GarbageCollector.h"
#include "platform/MediationSdk.h"
#include "platform/NativeAlert.h"
#include "platform/PointerInput.h"
#include "platform/PrefsStore.h"
#include "platform/RemoteConfigService.h"
#include "platform/RenderBackend.h"
#include "platform/ResourceLoader.h"
#include "platform/ReviewApi.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

/// How the shipped game, headless, provides a platform kind.
enum class Provision {
    // The probe must find a service as soon as the game is constructed.
    Registered,
    /// The window's own (the frontend registers it); a headless run has none.
    WindowOnly,
};

// One row of the table: the wiring test runs the probe on a live game and the provision decides
// whether true or false is the passing answer.
struct Kind {
    Provision provision;
    /// Whether the engine has a service for the kind.
    std::function<bool(const engine::Services&)> registered;
};

// Gives every service type the same signature, so that the probes fit in one table. A null from
// Get counts as not registered.
template <class T>
bool Has(const engine::Services& services) {
    return services.Get<T>() != nullptr;
}

/// Every platform header, by file name, with what the shipped wiring must do for it.
const std::map<std::string, Kind>& Kinds() {
    // Built on the first call and then shared, so the returned reference stays valid. Keys are
    // bare file names because they are compared with a directory listing; a key written twice
    // would silently keep a single entry.
    static const std::map<std::string, Kind> kinds = {
        {"AnalyticsService.h", {Provision::Registered, Has<platform::AnalyticsService>}},
        {"AndroidBridge.h", {Provision::Registered, Has<platform::AndroidBridge>}},
        {"DeviceInfo.h", {Provision::Registered, Has<platform::DeviceInfo>}},
        {"EngineAnalytics.h", {Provision::Registered, Has<platform::EngineAnalytics>}},
        {"GarbageCollector.h", {Provision::Registered, Has<platform::GarbageCollector>}},
        {"NativeAlert.h", {Provision::Registered, Has<platform::NativeAlert>}},
        // The physics world reaches the game through the built-in physics system.
        {"Physics.h", {Provision::Registered, Has<builtins::PhysicsSystem>}},
        {"PointerInput.h", {Provision::Registered, Has<platform::PointerInput>}},
        {"PrefsStore.h", {Provision::Registered, Has<platform::PrefsStore>}},
        {"ResourceLoader.h", {Provision::Registered, Has<platform::ResourceLoader>}},
        {"ReviewApi.h", {Provision::Registered, Has<platform::ReviewApi>}},
        {"AudioOutput.h", {Provision::WindowOnly, Has<platform::AudioOutput>}},
        {"RenderBackend.h", {Provision::WindowOnly, Has<platform::RenderBackend>}},
        // The records the window is handed (the frame, the ads) or reports (keys): they come
        // with the render backend.
        {"SceneDraw.h", {Provision::WindowOnly, Has<platform::RenderBackend>}},
        {"UiDraw.h", {Provision::WindowOnly, Has<platform::RenderBackend>}},
        {"AdScreen.h", {Provision::WindowOnly, Has<platform::RenderBackend>}},
        {"Keys.h", {Provision::WindowOnly, Has<platform::RenderBackend>}},
        {"MediationSdk.h", {Provision::Registered, Has<platform::MediationSdk>}},
        {"RemoteConfigService.h", {Provision::Registered, Has<platform::RemoteConfigService>}},
        {"AttributionSdk.h", {Provision::Registered, Has<platform::AttributionSdk>}},
    };
    return kinds;
}

// Reads the whole file anew on each call. A missing file gives an empty list, while a line that is
// not valid JSON, a blank one included, throws and fails the test.
std::vector<nlohmann::json> Records(const fs::path& file) {
    std::vector<nlohmann::json> records;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        records.push_back(nlohmann::json::parse(line));
    }
    return records;
}

/// The game as the headless runner builds it, on a fresh data folder and the virtual clock.
class PlatformServicesTest : public ::testing::Test {
  protected:
    // The ad and analytics state is static and outlives any one game, so it is cleared on both
    // sides of a test: nothing left by an earlier test comes in and nothing from this one goes
    // out.
    PlatformServicesTest() { ResetStatics(); }
    ~PlatformServicesTest() override { ResetStatics(); }

    static void ResetStatics() {
        adpolicy::AdConstants::ResetToInitialValues();
        ads::ResetStatics();
        analytics::ResetStatics();
    }

    // Leaves the device and remote options unset, which selects the defaults. Games made in the
    // same test share one data folder, so a later one finds the files of an earlier one.
    std::unique_ptr<app::Game> MakeGame(std::uint64_t seed = 7) {
        app::Options options;
        options.headless = true;
        options.seed = seed;
        options.dataDir = data.Path();
        return std::make_unique<app::Game>(options, clock, fs::path(WEBGRAB_SOURCE_DIR) / "assets");
    }
    // Steps in sixtieths of a second, moving the clock before each tick so that the tick sees the
    // new time. Four seconds make about 240 ticks; rounding in the sum can add one, so tests
    // should not rely on an exact count.
    void RunFor(app::Game& game, double seconds) {
        for (double t = 0.0; t < seconds; t += 1.0 / 60.0) {
            clock.Advance(1.0 / 60.0);
            game.engine().Tick();
        }
    }

    // Belongs to the fixture so that it is already there when a game is constructed, which is when
    // the start lines are logged.
    testing_support::LogCapture log;
    // Settings and remote variants have to be written here before the game is constructed; the
    // record file appears here too.
    test::TempFolder data;
    engine::VirtualClock clock;
};

TEST_F(PlatformServicesTest, EveryPlatformKindIsListed) {
    // A new platform header needs its line above, which says how the shipped game provides it.
    std::set<std::string> headers;
    for (const auto& entry :
         fs::directory_iterator(fs::path(WEBGRAB_SOURCE_DIR) / "src/platform")) {
        if (entry.path().extension() == ".h") {
            headers.insert(entry.path().filename().string());
        }
    }
    std::set<std::string> listed;
    for (const auto& [header, kind] : Kinds()) {
        listed.insert(header);
    }
    // Equality works both ways: a header without an entry fails, and so does an entry whose header
    // is gone.
    EXPECT_EQ(headers, listed);
}

TEST_F(PlatformServicesTest, ShippedWiringRegistersEveryServiceAndNamesItsSandboxes) {
    std::unique_ptr<app::Game> game = MakeGame();
    const engine::Services& services = game->engine().services();
    // Asked before Boot, so construction alone has to register the services.
    for (const auto& [header, kind] : Kinds()) {
        switch (kind.provision) {
            case Provision::Registered:
                EXPECT_TRUE(kind.registered(services)) << header << " has no backend";
                break;
            case Provision::WindowOnly:
                EXPECT_FALSE(kind.registered(services)) << header << " in a headless game";
                break;
        }
    }

    // One information line each says which device and which remote configuration the run
    // uses: without --device and --remote, the machine and the shipped default variant.
    std::vector<std::string> startLines;
    for (const auto& line : log.Lines()) {
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        if (line.text.rfind("Device: ", 0) == 0 ||
            line.text.rfind("Remote configuration: ", 0) == 0) {
            EXPECT_EQ(line.type, engine::LogType::Info) << line.text;
            startLines.push_back(line.text);
        }
    }
    // Stops the test here on a mismatch, since the next checks index both lines. The device line
    // comes first.
    ASSERT_EQ(startLines.size(), 2u);
    EXPECT_NE(startLines[0].find("this machine's own figures"), std::string::npos) << startLines[0];
    EXPECT_NE(startLines[1].find("the shipped default variant"), std::string::npos)
        << startLines[1];
    EXPECT_NE(startLines[1].find("fetches succeed after 0.50 s with 4 values"), std::string::npos)
        << startLines[1];

    // Splash, menu and gameplay run on these services without a missing one.
    game->Boot();
    RunFor(*game, 4.0);
    game->engine().LoadScene(app::Game::kGameplaySceneIndex);
    RunFor(*game, 3.0);
    EXPECT_EQ(game->engine().activeSceneName(), "Gameplay");
    // Information and the simulated SDKs' call-by-call lines (Debug), no warning nor error.
    for (const auto& line : log.Lines()) {
        EXPECT_TRUE(line.type == engine::LogType::Info || line.type == engine::LogType::Debug)
            << engine::ToString(line.type) << " " << line.text;
        EXPECT_EQ(line.text.find("No platform service registered"), std::string::npos) << line.text;
    }
}

TEST_F(PlatformServicesTest, AProfileAndAVariantReplaceTheMachineAndTheDefault) {
    fs::create_directories(data / "remote-config");
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // game is constructed.
    std::ofstream(data / "remote-config" / "mine.json")
        << R"({"_settings": {"outcome": "Failure", "failureReason": "Throttled"}, "k": 1})";
    app::Options options;
    options.headless = true;
    options.dataDir = data.Path();
    options.device = "android8-2gb";
    options.remote = "mine";
    auto game =
        std::make_unique<app::Game>(options, clock, fs::path(WEBGRAB_SOURCE_DIR) / "assets");
    const auto* device = game->engine().services().Get<platform::DeviceInfo>();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->SystemMemorySizeMb(), 2048);
    EXPECT_EQ(device->GraphicsMemorySizeMb(), 512);
    // The prefix ends at the opening parenthesis, which leaves the text after it free.
    EXPECT_EQ(device->OperatingSystem().rfind("Android OS 8.0.0 / API-26 (", 0), 0u);
    std::string remoteLine;
    for (const auto& line : log.Lines()) {
        if (line.text.rfind("Remote configuration: ", 0) == 0) {
            remoteLine = line.text;
        }
    }
    EXPECT_NE(remoteLine.find("variant mine (" + (data / "remote-config" / "mine.json").string()),
              std::string::npos)
        << remoteLine;
    // The outcome and the reason come from the variant file. It sets neither the 0.50 s delay nor
    // the 3600 s, so these show that unset settings keep their defaults.
    EXPECT_NE(remoteLine.find("fetches fail with reason Throttled after 0.50 s, throttled for "
                              "3600 s"),
              std::string::npos)
        << remoteLine;

    // A variant that is nowhere, or a name that could leave the folder, stops the game.
    game.reset();
    // The second name leads back to the file that exists, so it is the form of the name that must
    // be refused, not an absent file.
    for (const char* remote : {"nowhere", "../remote-config/mine"}) {
        options.remote = remote;
        EXPECT_THROW(app::Game(options, clock, fs::path(WEBGRAB_SOURCE_DIR) / "assets"),
                     std::runtime_error)
            << remote;
    }
}

TEST_F(PlatformServicesTest, TheAdNetworkAndTheRemoteBackendGoAndComeBackWithTheDevicesNetwork) {
    app::Options options;
    options.headless = true;
    options.dataDir = data.Path();
    options.device = "flagship";
    auto game =
        std::make_unique<app::Game>(options, clock, fs::path(WEBGRAB_SOURCE_DIR) / "assets");
    // The switch the game's own connectivity check reads.
    game->platformServices().network().SetOffline(true);
    // The network is already off at this point, so the first ad requests and the first fetch meet
    // no connection.
    game->Boot();
    RunFor(*game, 10.0);

    const fs::path recordFile = data / platform::sim::SimRecord::kFileName;
    // Collects the ad SDK's notifications from a given record index onwards, leaving out its
    // start-up one, which is not about an ad. Lookups with a default let records of other shapes
    // pass by, and the contains check must come before the indexing because the list is const.
    const auto notifications = [&](std::size_t from) {
        std::vector<nlohmann::json> out;
        const std::vector<nlohmann::json> records = Records(recordFile);
        for (std::size_t i = from; i < records.size(); ++i) {
            if (records[i].value("service", "") == "MediationSdk" &&
                records[i].contains("notification") &&
                records[i]["notification"] != "SdkInitialized") {
                out.push_back(records[i]);
            }
        }
        return out;
    };
    std::vector<nlohmann::json> records = Records(recordFile);
    int fetchAnswers = 0;
    for (const auto& record : records) {
        if (record.value("call", "") == "FetchAnswer") {
            ++fetchAnswers;
            EXPECT_EQ(record["lastFetchStatus"], "Failure");
            EXPECT_EQ(record.value("lastFetchFailureReason", ""), "Error");
        }
    }
    // Exactly one answer in ten seconds: the failed fetch is not repeated within that time.
    EXPECT_EQ(fetchAnswers, 1);
    const std::vector<nlohmann::json> offline = notifications(0);
    // Without this the loop below would pass on an empty list.
    ASSERT_FALSE(offline.empty()) << "the ads started and asked for their first ads";
    for (const auto& n : offline) {
        EXPECT_EQ(n["notification"], "LoadFailed") << n.dump();
        EXPECT_EQ(n.value("code", ""), "NoNetwork") << n.dump();
    }

    // Back online, the retries fill.
    const std::size_t backAt = Records(recordFile).size();
    game->platformServices().network().SetOffline(false);
    // Long enough for the retries of all four formats to come round.
    RunFor(*game, 70.0);
    std::set<std::string> filled;
    for (const auto& n : notifications(backAt)) {
        if (n["notification"] == "Loaded") {
            filled.insert(n["format"].get<std::string>());
        }
    }
    // A set, so a format that loads more than once still counts once.
    EXPECT_EQ(filled, (std::set<std::string>{"Banner", "Interstitial", "Rewarded", "AppOpen"}))
        << testing::PrintToString(filled);
}

TEST_F(PlatformServicesTest, EachRunBeginsItsRecordsWithItsRunLine) {
    std::ofstream(data / "sim-settings.json") << R"({"alertDismissSeconds": 0.5})";
    // Each game is destroyed at the end of its turn, before the next one opens the same folder.
    // The second run must add to the record file, not replace it.
    for (const std::uint64_t seed : {7u, 8u}) {
        std::unique_ptr<app::Game> game = MakeGame(seed);
        game->Boot();
        RunFor(*game, 1.0);
    }
    const std::vector<nlohmann::json> records = Records(data / platform::sim::SimRecord::kFileName);
    std::vector<std::size_t> runLines;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (records[i].contains("run")) {
            runLines.push_back(i);
        }
    }
    ASSERT_EQ(runLines.size(), 2u);
    EXPECT_EQ(runLines[0], 0u);
    // Each run recorded its own calls after its line.
    EXPECT_GT(runLines[1], 1u);
    // With run lines at 0 and 5 in a file of 9 records, 5 > 1 shows records between the two lines
    // and 6 < 9 shows records after the second.
    EXPECT_LT(runLines[1] + 1, records.size());
    for (std::size_t i = 0; i < 2; ++i) {
        const nlohmann::json& run = records[runLines[i]];
        // Seeds 7 and 8 in file order tie each line to its run.
        EXPECT_EQ(run["seed"], 7 + i);
        EXPECT_EQ(run["product"], "webgrab");
        EXPECT_FALSE(run["version"].get<std::string>().empty());
        EXPECT_EQ(run["settingsFile"], "sim-settings.json");
        EXPECT_EQ(run["settings"]["alertDismissSeconds"], 0.5);
        // Absent from the settings file above, so the run line must hold the settings in effect,
        // defaults included, and not just a copy of the file.
        EXPECT_EQ(run["settings"]["dependencyStatus"], "Available");
    }
}

}  // namespace
