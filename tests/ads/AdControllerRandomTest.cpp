// Random event sequences that drive the real controller over the sandbox network, with its rules
// checked after every step. Each sequence is reproducible from its seed: the base seed plus the
// sequence number. WEBGRAB_RANDOM_SEQUENCES sets how many run (1000 by default) and
// WEBGRAB_RANDOM_SEED the base seed.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "adpolicy/AdConstants.h"
#include "ads/AdController.h"
#include "ads/AdControllerFixture.h"
#include "ads/AdsIds.h"
#include "ads/AdsTypes.h"
#include "analytics/AnalyticsTypes.h"
#include "analytics/FbRemoteValues.h"
#include "app/ComponentTypes.h"
#include "backends/sim/JsonLinesFile.h"
#include "backends/sim/MediationSettings.h"
#include "backends/sim/SimMediationSdk.h"
#include "backends/sim/SimRecord.h"
#include "backends/sim/SimTimers.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "support/FakeAnalyticsService.h"
#include "support/FakeAndroidBridge.h"
#include "support/FakeDeviceInfo.h"
#include "support/FakeEngineAnalytics.h"
#include "support/FakeNativeAlert.h"
#include "support/FakePrefsStore.h"
#include "support/FakeReviewApi.h"
#include "support/TempFolder.h"

namespace {

using adpolicy::AdConstants;
using ads::AdController;
using ads::AdControllerProbe;
using platform::AdFormat;
using platform::sim::AdUnitSettings;
using platform::sim::MediationSettings;
using platform::sim::SimMediationSdk;

// Virtual seconds of one ordinary frame, used for short waits and for the frames spent paused;
// longer waits use coarser steps, so time between two checks varies.
constexpr double kFrame = 1.0 / 60.0;
/// The longest a full-screen ad may keep the sound off after it left the screen: the controller
/// frees the screen and the sound of a show that reports nothing at all (its close was lost)
/// after this much real time.
constexpr double kQuietSeconds = AdController::kLostCloseSeconds + 1.0;
/// Loads that no user request and no close asked for, per format in any 60 seconds: the back-off
/// of 2, 4, 8 ... 64 seconds allows six.
constexpr int kMaxRetriesPerMinute = 8;

/// The full-screen formats, the ones the record lets us follow load by load.
enum Slot { kInterstitial = 0, kRewarded = 1, kAppOpen = 2, kSlots = 3 };
// Indexed by Slot and compared with the "format" text of the record, so both the order and the
// spelling must match.
constexpr std::array<const char*, kSlots> kFormatNames = {"Interstitial", "Rewarded", "AppOpen"};
// Compared with the "call" text of the record. A name that no longer matched would make the load
// checks silently count nothing.
constexpr std::array<const char*, kSlots> kLoadCalls = {"LoadInterstitial", "LoadRewardedAd",
                                                        "LoadAppOpenAd"};
constexpr std::array<const char*, kSlots> kShowCalls = {"ShowInterstitial", "ShowRewardedAd",
                                                        "ShowAppOpenAd"};

// Any other format, such as a banner, gives -1, and Observe skips its notifications.
int SlotOf(const std::string& format) {
    for (int s = 0; s < kSlots; ++s) {
        if (format == kFormatNames[s]) {
            return s;
        }
    }
    return -1;
}
// The same mapping for the SDK's enum; OnScreen uses it, so an ad of another format on screen
// shows up there as -1.
int SlotOf(AdFormat format) {
    switch (format) {
        case AdFormat::Interstitial:
            return kInterstitial;
        case AdFormat::Rewarded:
            return kRewarded;
        case AdFormat::AppOpen:
            return kAppOpen;
        default:
            return -1;
    }
}

// An unset or empty variable takes the fallback. Otherwise atoi reads the leading digits, so "250"
// gives 250.
int EnvInt(const char* name, int fallback) {
    const char* text = std::getenv(name);
    if (!text || !*text) {
        return fallback;
    }
    return std::atoi(text);
}

/// What the player and the device do between frames.
enum class Action {
    WaitFrames,
    WaitLong,
    RequestInterstitial,
    RequestRewarded,
    RequestAppOpen,
    PauseResume,
    ToggleAdsSwitch,
    ToggleFormatSwitch,
    CloseEarly,
    ShowBanner,
    HideBanner,
};
// Must equal the number of Action values: Run draws from 0 to 10 and casts the result to Action. A
// new action needs this count raised, a name in ToString and a case in Step.
constexpr int kActionCount = 11;

// The value of the action is the index, so the names must keep the order of the enum.
const char* ToString(Action a) {
    constexpr std::array<const char*, kActionCount> names = {
        "wait frames",      "wait long",        "request interstitial", "request rewarded",
        "request app-open", "pause and resume", "toggle ads switch",    "toggle format switch",
        "close early",      "show banner",      "hide banner"};
    return names[static_cast<int>(a)];
}

/// Scenes made in code.
class CodeScenes : public engine::SceneSource {
  public:
    // Whatever name is asked for, the scene is one root object, so a scene load cannot fail for a
    // missing scene.
    bool BuildScene(engine::Engine& e, const std::string& name,
                    std::vector<engine::GameObject*>& roots) override {
        roots.push_back(&e.CreateObject(name + "-root"));
        return true;
    }
};

/// The sound and reward notifications the controller fires.
struct Heard {
    // One delegate reports both directions. Off minus on therefore tells whether the sound is
    // held: 0 means on, 1 means held once.
    void SoundChanged(bool on) { (on ? soundOn : soundOff) += 1; }
    // A reward given and a reward cancelled raise the same counter, because the rules ask only
    // that each closed show was decided, not which way.
    void Gave() { ++decisions; }
    void Cancelled() { ++decisions; }
    int soundOn = 0;
    int soundOff = 0;
    int decisions = 0;
};

/// What the record says of one full-screen format so far.
struct FormatTally {
    // Calls to load seen in the record. Loads minus answers minus untracked is the number in
    // flight.
    int loads = 0;
    // Loaded and LoadFailed both count, since either one ends a load.
    int answers = 0;
    // Show calls seen in the record, whether or not the ad then reached the screen; displayFailed
    // holds those that did not.
    int shows = 0;
    int displayFailed = 0;
    /// Loads still unanswered when the format's handlers were attached.
    int untracked = 0;
    /// Real seconds at which the last ad of this format left the screen; none yet.
    std::optional<double> leftAt;
    /// Times of the loads that neither a request nor a close asked for.
    std::deque<double> retries;
};

/// The broken rules of a run: how many sequences broke each, and the first report of each.
class Findings {
  public:
    // Sequence::Fail passes a rule on only once per sequence, which is what makes this a count of
    // sequences and not of single breaches.
    void Add(const std::string& rule, const std::string& report) {
        Entry& e = entries_[rule];
        // The old count is tested, so only the first report is kept; with the first sequence at
        // fault it reads 0 and stores the text.
        if (e.sequences++ == 0) {
            e.first = report;
        }
    }
    bool empty() const { return entries_.empty(); }
    // ADD_FAILURE does not stop the test, so all broken rules are listed, in the order of their
    // names.
    void Report() const {
        for (const auto& [rule, e] : entries_) {
            ADD_FAILURE() << rule << ": broken in " << e.sequences << " sequences; the first:\n"
                          << e.first;
        }
    }

  private:
    struct Entry {
        int sequences = 0;
        std::string first;
    };
    std::map<std::string, Entry> entries_;
};

/// One sequence: a fresh engine, controller and sandbox network with settings drawn from the
/// seed, then random steps, each followed by the checks.
class Sequence {
  public:
    // All draws come from random_ in a fixed order. Adding, removing or moving one changes what
    // every seed plays from there on, so an old seed no longer reproduces its old sequence.
    Sequence(std::uint64_t seed, int number, Findings& findings)
        : seed_(seed), number_(number), random_(seed), findings_(findings) {
        // The constants and statics belong to the process and not to the controller, so they are
        // reset before anything is drawn or built; otherwise one sequence would depend on the ones
        // before it.
        AdConstants::ResetToInitialValues();
        ads::ResetStatics();
        analytics::ResetStatics();
        ads::AdsIds::Set({std::string(86, 'k'), "0123456789abcdef", "1123456789abcdef",
                          "2123456789abcdef", "3123456789abc", "4123456789abcdef", "",
                          ads::AdsIds::kDefaultAdStartWaitSeconds});
        // Seconds required between two shows of a format. With 0 the pacing check lets a show
        // follow at once, which lets the other rules be tried without waiting.
        AdConstants::adDelay = Pick<int>({0, 1, 5, 30});
        AdConstants::AdDelayReward = Pick<int>({0, 2, 10, 30});
        analytics::FbRemoteValues::openAdEnabled = Chance(0.8);

        engine::EngineConfig config;
        // Time is virtual and moves only when Tick advances it, so a wait of 90 seconds costs no
        // real waiting.
        config.clock = &clock_;
        config.seed = seed;
        engine_ = std::make_unique<engine::Engine>(config);
        app::RegisterComponentTypes(engine_->types());
        engine::Services& services = engine_->services();
        // The services are members of this object, handed over by address. They are declared
        // before engine_ and so outlive it.
        services.Set<platform::PrefsStore>(&prefs_);
        services.Set<platform::AnalyticsService>(&analytics_);
        services.Set<platform::EngineAnalytics>(&engineAnalytics_);
        services.Set<platform::DeviceInfo>(&device_);
        services.Set<platform::NativeAlert>(&alerts_);
        services.Set<platform::ReviewApi>(&review_);
        services.Set<platform::AndroidBridge>(&android_);
        engine_->SetSceneSource(&scenes_);
        engine_->SetSceneList({"Splash", "Gameplay", "MainMenu"});

        timers_ = std::make_unique<platform::sim::SimTimers>(*engine_);
        file_ = std::make_unique<platform::sim::JsonLinesFile>(folder_ /
                                                               platform::sim::SimRecord::kFileName);
        sdk_ = std::make_unique<SimMediationSdk>(*timers_, *file_, DrawSettings(), seed);
        services.Set<platform::MediationSdk>(sdk_.get());

        // Subscribed before the controller is created and woken, so that nothing it fires while
        // waking escapes the counts in heard_.
        AdController::SubscribeUpdateGameSoundMethod(
            AdController::SoundDelegate::Bind<&Heard::SoundChanged>(&heard_));
        AdController::SubscribeGaveRewardMethod(
            AdController::rewardedVideoWatched::Bind<&Heard::Gave>(&heard_));
        AdController::SubscribeCancelRewardedAdMethod(
            AdController::cancelRewardedAd::Bind<&Heard::Cancelled>(&heard_));

        engine::GameObject& o = engine_->CreateObject("AdController");
        // Added without waking, so that the two public settings below are in place before WakeTree
        // runs the start-up code of the component.
        controller_ =
            &static_cast<AdController&>(o.AddComponentUnwoken(std::make_unique<AdController>()));
        controller_->showBannerOnIntialization = Chance(0.5);
        controller_->shouldResetIntersititialTimeOnReward = Chance(0.5);
        engine_->WakeTree(o);

        // What the start-up does once the network reports its initialisation.
        sdk_->SubscribeSdkInitialized(platform::SdkInitializedHandler::Lambda(
            [this](const platform::MediationSdkConfiguration&) {
                // The controller's own start-up steps are called here through the probe.
                // isSdkInitialized is set first, so the format initialisers already see it as
                // true.
                AdController& c = *controller_;
                c.isSdkInitialized = true;
                AdControllerProbe::InitializeBannerAds(c);
                AdControllerProbe::InitializeMRecAds(c);
                AdControllerProbe::InitializeInterstitialAds(c);
                AdControllerProbe::InitializeRewardedAds(c);
                AdControllerProbe::InitializeAppOpenAds(c);
                // The pacing rule measures from here for a format whose ad has not yet left the
                // screen.
                initializedAt_ = clock_.RealSeconds();
            }));
        sdk_->SetSdkKey(ads::AdsIds::SDKKey());
        // The handler above must be subscribed first: the drawn initialisation time can be close
        // to zero.
        sdk_->InitializeSdk();
        freeSince_ = clock_.RealSeconds();
    }

    ~Sequence() {
        // Order matters. The engine shuts down while the network it has registered still exists,
        // then the sandbox goes before the timers it was built on, and the timers before their
        // engine. The statics are reset last, after the controller's shutdown can have touched
        // them.
        engine_->Shutdown();
        sdk_.reset();
        timers_.reset();
        engine_.reset();
        AdConstants::ResetToInitialValues();
        ads::ResetStatics();
        analytics::ResetStatics();
    }

    // The engine, the delegates and the initialisation handler hold addresses inside this object,
    // so a copy would leave them pointing at the original.
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;

    /// Runs the steps and the quiet tail; false at the first broken rule (already reported).
    bool Run() {
        // Between 10 and 40 steps. This is drawn after the constructor's settings, from the same
        // generator.
        const int steps = std::uniform_int_distribution<int>(10, 40)(random_);
        for (step_ = 1; step_ <= steps; ++step_) {
            Step(static_cast<Action>(
                std::uniform_int_distribution<int>(0, kActionCount - 1)(random_)));
        }
        // The quiet tail: whatever is on screen leaves, every wait of the controller ends.
        step_ = steps + 1;
        // Added by hand because the tail does not go through Step; a rule broken here is then
        // reported under this name.
        history_.push_back("quiet tail");
        // A cap for the case where an ad never leaves. The longest drawn show is 30 seconds, so
        // the extra 60 leave room for it before the quiet time starts to count.
        const double limit = clock_.RealSeconds() + kQuietSeconds + 60.0;
        // Ends early once the screen has been free for longer than the quiet time. A new show
        // moves freeSince_ forward, so the wait then begins again, up to the limit.
        while (clock_.RealSeconds() < limit &&
               !(Free() && clock_.RealSeconds() - freeSince_ > kQuietSeconds)) {
            // Longer steps once the screen is free: the wait for a lost close is long.
            Tick(Free() ? 2.0 : 0.5);
        }
        CheckQuiet();
        stepsRun_ = steps;
        return ok_;
    }

    int stepsRun() const { return stepsRun_; }

  private:
    template <typename T>
    T Pick(std::initializer_list<T> values) {
        // The upper bound is inclusive, hence size minus one; an empty list is not allowed.
        const auto i = std::uniform_int_distribution<std::size_t>(0, values.size() - 1)(random_);
        return *(values.begin() + static_cast<std::ptrdiff_t>(i));
    }
    bool Chance(double p) { return std::uniform_real_distribution<double>(0.0, 1.0)(random_) < p; }
    double Uniform(double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(random_);
    }

    // Runs while the constructor is still building sdk_, so it may use only random_ and not the
    // engine or the network.
    MediationSettings DrawSettings() {
        MediationSettings s;
        s.initializationSeconds = Uniform(0.0, 3.0);
        const AdFormat formats[] = {AdFormat::Banner, AdFormat::MRec, AdFormat::Interstitial,
                                    AdFormat::Rewarded, AdFormat::AppOpen};
        for (AdFormat f : formats) {
            AdUnitSettings& u = s.For(f);
            // The list includes both ends: 0.0 for a network that never fills a request and 1.0
            // for one that always has an ad, besides the loads that fail by loadErrorRate.
            u.fillRate = Pick<double>({0.0, 0.3, 0.7, 1.0});
            u.loadLatencyMinSeconds = Uniform(0.0, 2.0);
            // Built as the minimum plus something not negative, so the range cannot be reversed: a
            // minimum of 1.5 and an addition of 4.0 give 1.5 to 5.5 seconds.
            u.loadLatencyMaxSeconds = u.loadLatencyMinSeconds + Uniform(0.0, 8.0);
            u.loadErrorRate = Pick<double>({0.0, 0.1, 0.5});
            u.loadErrorCode =
                Pick<const char*>({"NetworkError", "NoFill", "Timeout", "Unspecified"});
            u.displayErrorRate = Pick<double>({0.0, 0.2, 0.5});
            u.showSeconds = Uniform(0.2, 30.0);
            u.refreshSeconds = Uniform(5.0, 60.0);
            u.closesEarlyRate = Pick<double>({0.0, 0.3, 1.0});
            u.closesEarlySeconds = Uniform(0.0, 10.0);
            // Includes orders in which the close is missing or a notification comes twice, which
            // the checks on sound and reward decisions must also withstand.
            u.rewardOrder = Pick<const char*>({"RewardBeforeHidden", "RewardAfterHidden",
                                               "HiddenMissing", "RewardTwice", "HiddenTwice"});
        }
        s.Validate("random settings");
        return s;
    }

    void Step(Action action) {
        // Recorded before the action runs, so that a rule broken during it is reported with this
        // action as the last step.
        history_.push_back(ToString(action));
        AdController& c = *controller_;
        switch (action) {
            case Action::WaitFrames: {
                // At most 30 frames, half a second in all, which keeps several requests close
                // together.
                const int frames = std::uniform_int_distribution<int>(1, 30)(random_);
                for (int i = 0; i < frames; ++i) {
                    Tick(kFrame);
                }
                return;
            }
            case Action::WaitLong: {
                // Steps of a quarter second, each followed by the checks; 90 seconds take about
                // 360 of them. This is where retries, pacing and lost closes get time to play out.
                const double end = clock_.RealSeconds() + Uniform(1.0, 90.0);
                while (clock_.RealSeconds() < end) {
                    Tick(0.25);
                }
                return;
            }
            case Action::RequestInterstitial:
                Act([&] { AdControllerProbe::ShowInterstitial(c, "level_end"); });
                return;
            case Action::RequestRewarded:
                Act([&] { AdControllerProbe::ShowRewardedAd(c, "extra_life"); });
                return;
            case Action::RequestAppOpen:
                Act([&] { c.ShowAppLovinAppOpen(); });
                return;
            case Action::PauseResume: {
                Act([&] { engine_->SetApplicationPaused(true); });
                // Zero frames is a valid draw: the application then resumes with no time passed.
                // Otherwise the engine keeps ticking while paused.
                const int frames = std::uniform_int_distribution<int>(0, 5)(random_);
                for (int i = 0; i < frames; ++i) {
                    Tick(kFrame);
                }
                Act([&] { engine_->SetApplicationPaused(false); });
                return;
            }
            case Action::ToggleAdsSwitch:
                Act([&] {
                    // Writes the opposite of what the controller's side currently reads, so two of
                    // these steps restore the first state.
                    prefs_.SetInt(AdConstants::kAdsKey, AdConstants::shouldDisplayAds() ? 0 : 1);
                });
                return;
            case Action::ToggleFormatSwitch: {
                bool* switches[] = {&AdConstants::showInterstitialAd, &AdConstants::showRewardedAd,
                                    &AdConstants::showApplovinAppOpen, &AdConstants::showBannerAd,
                                    &AdConstants::showNativeBannerAd};
                // The pointer is to a static switch, and the change lasts until the same switch is
                // drawn again or the sequence ends.
                bool* s = switches[std::uniform_int_distribution<int>(0, 4)(random_)];
                Act([s] { *s = !*s; });
                return;
            }
            case Action::CloseEarly:
                // Not guarded by a look at the screen, so it is also called when no ad is showing.
                Act([&] { sdk_->CloseShownAd(); });
                return;
            case Action::ShowBanner:
                Act([&] { c.ShowBannerAd(AdController::BannerAdTypes::BANNER, false); });
                return;
            case Action::HideBanner:
                Act([&] { AdControllerProbe::HideBanner(c); });
                return;
        }
    }

    /// A request of the player or the device, between frames.
    template <typename F>
    void Act(F&& what) {
        // Taken before the call, because Observe needs the screen as it was to see that an ad
        // left, or that a show was asked for over another ad. Every load made by the call itself
        // counts as asked for.
        const std::optional<int> before = OnScreen();
        what();
        Observe(before, true);
    }

    // The clock moves before the engine ticks, so the frame sees the new time. Loads found
    // afterwards count as retries unless a close or the return of the sound explains them.
    void Tick(double seconds) {
        const std::optional<int> before = OnScreen();
        clock_.Advance(seconds);
        engine_->Tick();
        Observe(before, false);
    }

    /// The slot of the full-screen ad on screen, or -1 for an ad of no full-screen format.
    std::optional<int> OnScreen() const {
        // Nothing on screen and an ad outside the three slots are different answers: no value for
        // the first, -1 for the second.
        const std::optional<SimMediationSdk::ShownAd> ad = sdk_->AdOnScreen();
        if (!ad) {
            return std::nullopt;
        }
        return SlotOf(ad->format);
    }
    bool Free() const { return !sdk_->AdOnScreen().has_value(); }

    /// Reports a broken rule once per sequence; the sequence goes on, so that the other rules
    /// are still checked.
    void Fail(const std::string& rule, const std::string& what) {
        // insert reports whether the rule was new to this sequence; a repeat is dropped before any
        // text is built.
        if (!broken_.insert(rule).second) {
            return;
        }
        ok_ = false;
        std::ostringstream out;
        out << "seed " << seed_ << ", sequence " << number_ << ", step " << step_ << " ("
            << (history_.empty() ? "start" : history_.back()) << ") at " << clock_.RealSeconds()
            << " s: " << what << "\n  steps:";
        for (std::size_t i = 0; i < history_.size(); ++i) {
            out << (i ? ", " : " ") << history_[i];
        }
        out << "\n  settings: adDelay " << AdConstants::adDelay << ", AdDelayReward "
            << AdConstants::AdDelayReward;
        findings_.Add(rule, out.str());
    }

    /// Reads the records written since the last look and checks every rule.
    void Observe(std::optional<int> screenBefore, bool byRequest) {
        const double now = clock_.RealSeconds();
        // Closes and failed displays seen so far in this batch of records. A load recorded after
        // one of its own format is taken as asked for by that close.
        std::array<bool, kSlots> closedHere{};
        const int soundOnBefore = soundOnSeen_;
        soundOnSeen_ = heard_.soundOn;
        // A lost close leaves no Hidden record, but the controller turns the sound on when it
        // gives up waiting. A load in the same look is then explained by that and not counted as a
        // retry.
        const bool soundCameBack = heard_.soundOn != soundOnBefore;
        // Opened at the first look and kept open, so that each later look continues where the last
        // one stopped.
        if (!reader_.is_open()) {
            reader_.open(file_->path());
        }
        // The previous look ended at the end of the file and left the stream in a failed state;
        // without this, getline would read nothing more.
        reader_.clear();
        for (std::string line; std::getline(reader_, line);) {
            // getline reaches the end of the file with text in hand only when the newline is not
            // yet written. For 20 characters read, the position goes back by 20 and the whole line
            // is parsed next time.
            if (reader_.eof()) {
                // A line without its end: take it again at the next look.
                reader_.clear();
                reader_.seekg(-static_cast<std::streamoff>(line.size()), std::ios::cur);
                break;
            }
            const nlohmann::json record = nlohmann::json::parse(line);
            if (record.contains("call")) {
                const std::string call = record["call"];
                if (!appOpenHandlers_ && call == "SubscribeAdInfoEvent" &&
                    record["format"] == "AppOpen") {
                    appOpenHandlers_ = true;
                    // Loads asked for before, with no handler to hear them, are not counted.
                    FormatTally& t = tally_[kAppOpen];
                    // With 2 loads and no answers this becomes 2, so the next load computes 3 - 0
                    // - 2 = 1 and passes as a single load in flight.
                    t.untracked = t.loads - t.answers;
                }
                for (int s = 0; s < kSlots; ++s) {
                    if (call == kLoadCalls[s]) {
                        // closedHere is read at this point of the record, so a load written before
                        // the close does not profit from it.
                        OnLoad(s, now, byRequest || closedHere[s] || soundCameBack);
                    } else if (call == kShowCalls[s]) {
                        OnShow(s, now, screenBefore);
                    }
                }
            } else if (record.contains("notification") && record.contains("format")) {
                const int s = SlotOf(record["format"].get<std::string>());
                if (s < 0) {
                    continue;
                }
                const std::string n = record["notification"];
                if (n == "Loaded" || n == "LoadFailed") {
                    ++tally_[s].answers;
                } else if (n == "DisplayFailed") {
                    ++tally_[s].displayFailed;
                    // A failed display also ends the show, so the load that follows it is not a
                    // retry.
                    closedHere[s] = true;
                } else if (n == "Hidden") {
                    closedHere[s] = true;
                    if (s == kRewarded) {
                        // Kept by show id, so a close reported twice for one show counts once.
                        rewardedClosed_.insert(record.value("showId", std::uint64_t{0}));
                    }
                }
            }
        }
        const std::optional<int> screenAfter = OnScreen();
        // Also true when an ad of another format took its place. The time of leaving is the time
        // of this look.
        if (screenBefore && screenBefore != screenAfter) {
            if (*screenBefore >= 0) {
                tally_[*screenBefore].leftAt = now;
            }
        }
        if (screenBefore && !screenAfter) {
            freeSince_ = now;
        }
        // Comes last, because the shows and failed displays of this step must be in the tally
        // before the reward decisions are compared with them.
        CheckSound(now);
    }

    void OnLoad(int s, double now, bool asked) {
        FormatTally& t = tally_[s];
        ++t.loads;
        // Without its handlers the app-open format keeps no in-flight mark that no answer could
        // clear: each request loads.
        const bool oneAtATime = s != kAppOpen || appOpenHandlers_;
        // The new load is already counted, so one in flight is normal: 5 loads and 4 answers pass,
        // 6 loads and 4 answers fail.
        if (oneAtATime && t.loads - t.answers - t.untracked > 1) {
            Fail(std::string(kFormatNames[s]) + " loads in flight",
                 std::string("a second ") + kFormatNames[s] + " load was asked for while " +
                     std::to_string(t.loads - t.answers - 1) + " was still unanswered");
        }
        if (asked) {
            return;
        }
        t.retries.push_back(now);
        // A sliding window, oldest first: at 100 s, times of 40 s or less are dropped. The ninth
        // retry still inside it breaks the rule.
        while (!t.retries.empty() && t.retries.front() <= now - 60.0) {
            t.retries.pop_front();
        }
        if (static_cast<int>(t.retries.size()) > kMaxRetriesPerMinute) {
            Fail(std::string(kFormatNames[s]) + " retry storm",
                 std::string("retry storm: ") + std::to_string(t.retries.size()) + " " +
                     kFormatNames[s] + " loads in 60 s that no request or close asked for");
        }
    }

    void OnShow(int s, double now, std::optional<int> screenBefore) {
        FormatTally& t = tally_[s];
        ++t.shows;
        // A show asked for holds the sound until its answer, on screen or not.
        freeSince_ = now;
        // An app-open ad shown without its handlers does not take the screen: no close of it
        // would ever be heard to free it again.
        const bool untracked = screenBefore && *screenBefore == kAppOpen && !appOpenHandlers_;
        // Judged by the screen as it was before the step. The return leaves out the pacing check,
        // so one wrong show is not reported under two rules.
        if (screenBefore && !untracked) {
            Fail(std::string(kFormatNames[s]) + " show over a full-screen ad",
                 std::string("a ") + kFormatNames[s] + " show was asked for while a " +
                     (*screenBefore >= 0 ? kFormatNames[*screenBefore] : "other") +
                     " ad was on screen");
            return;
        }
        const double delay = s == kInterstitial ? AdConstants::adDelay
                             : s == kRewarded   ? AdConstants::AdDelayReward
                                                : 0.0;
        if (s == kAppOpen) {
            return;
        }
        // Counts from the later of the initialisation and the last ad of the same format. With a
        // delay of 30, initialisation at 2 s and an ad gone at 50 s, the next show may come from
        // 80 s.
        const double from = std::max(initializedAt_, t.leftAt.value_or(initializedAt_));
        // The small margin absorbs rounding from adding up many time steps, so a show exactly on
        // time passes.
        if (now + 1e-6 < from + delay) {
            Fail(std::string(kFormatNames[s]) + " pacing",
                 std::string("pacing: a ") + kFormatNames[s] + " show " +
                     std::to_string(now - from) + " s after the last one left (or the start), " +
                     std::to_string(delay) + " s required");
        }
    }

    // Shows asked for less those that failed to display: the most reward decisions there can be at
    // any moment.
    int RewardedShown() const { return tally_[kRewarded].shows - tally_[kRewarded].displayFailed; }

    void CheckSound(double now) {
        // Off and on must alternate, starting with off. Below 0 the sound was turned on without
        // having been off; above 1 it was taken twice.
        const int muted = heard_.soundOff - heard_.soundOn;
        if (muted < 0 || muted > 1) {
            Fail("sound balance", "sound off " + std::to_string(heard_.soundOff) + " times, on " +
                                      std::to_string(heard_.soundOn) + " times");
            return;
        }
        // During the run this is only an upper limit, since a show still on screen has no decision
        // yet; CheckQuiet asks for the exact number.
        if (heard_.decisions > RewardedShown()) {
            Fail("reward decisions", std::to_string(heard_.decisions) + " reward decisions for " +
                                         std::to_string(RewardedShown()) + " rewarded ads shown");
            return;
        }
        // Being muted is allowed while an ad shows and for the quiet time after it, because a lost
        // close is noticed only by waiting.
        if (muted != 0 && Free() && now - freeSince_ > kQuietSeconds) {
            Fail("sound off after the ad", "the sound is still off " +
                                               std::to_string(now - freeSince_) +
                                               " s after the last full-screen ad left the screen");
        }
    }

    void CheckQuiet() {
        // With an ad still showing, its sound and reward are rightly undecided, so the later
        // checks would say nothing useful.
        if (!Free()) {
            Fail("ad stays on screen", "a full-screen ad is still on screen after the quiet tail");
            return;
        }
        // Uses the rule name of CheckSound, so a sequence that broke it earlier is not counted
        // again.
        if (heard_.soundOff != heard_.soundOn) {
            Fail("sound off after the ad", "the sound stays off after the run");
        }
        // Only a show's own close decides its reward: one whose close never came has none.
        const int closed = static_cast<int>(rewardedClosed_.size());
        if (heard_.decisions != closed) {
            Fail("reward decisions", std::to_string(heard_.decisions) + " reward decisions for " +
                                         std::to_string(closed) +
                                         " rewarded ads closed, once all is quiet");
        }
    }

    std::uint64_t seed_;
    int number_;
    std::mt19937_64 random_;
    int step_ = 0;
    int stepsRun_ = 0;
    bool ok_ = true;
    Findings& findings_;
    // Rules this sequence has already broken.
    std::set<std::string> broken_;
    std::vector<std::string> history_;

    // Declared before the file and the reader, so both are destroyed, and their handles closed,
    // before the folder is.
    test::TempFolder folder_;
    engine::VirtualClock clock_;
    test::FakePrefsStore prefs_;
    fakes::FakeAnalyticsService analytics_;
    fakes::FakeEngineAnalytics engineAnalytics_;
    fakes::FakeDeviceInfo device_;
    fakes::FakeNativeAlert alerts_;
    fakes::FakeReviewApi review_;
    fakes::FakeAndroidBridge android_;
    CodeScenes scenes_;
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<platform::sim::SimTimers> timers_;
    std::unique_ptr<platform::sim::JsonLinesFile> file_;
    std::unique_ptr<SimMediationSdk> sdk_;
    AdController* controller_ = nullptr;

    Heard heard_;
    int soundOnSeen_ = 0;
    std::array<FormatTally, kSlots> tally_{};
    // Far in the future until the network initialises, so an interstitial or rewarded show before
    // then breaks the pacing rule.
    double initializedAt_ = 1e18;
    // When the screen last became free or a show was last asked for, whichever came later.
    double freeSince_ = 0.0;
    /// The app-open handlers are attached to the network.
    bool appOpenHandlers_ = false;
    /// The rewarded shows whose close the network reported.
    std::set<std::uint64_t> rewardedClosed_;
    std::ifstream reader_;
};

TEST(AdControllerRandomTest, RulesHoldOverRandomEventSequences) {
    engine::Log::SetConsoleEnabled(false);
    const int sequences = EnvInt("WEBGRAB_RANDOM_SEQUENCES", 1000);
    // Sequence i runs with base + i. To replay number 37 of the default base alone, set the seed
    // to 20261260 and the number of sequences to 1.
    const auto base = static_cast<std::uint64_t>(EnvInt("WEBGRAB_RANDOM_SEED", 20261223));
    long long steps = 0;
    int failed = 0;
    int run = 0;
    Findings findings;
    for (int i = 0; i < sequences; ++i, ++run) {
        // Lives for one turn of the loop, so its destructor resets the shared statics before the
        // next sequence is built.
        Sequence sequence(base + static_cast<std::uint64_t>(i), i, findings);
        if (!sequence.Run()) {
            ++failed;
        }
        steps += sequence.stepsRun();
    }
    engine::Log::SetConsoleEnabled(true);
    // Failures are gathered and given once per rule at the end, so a rule broken by hundreds of
    // sequences does not flood the output.
    findings.Report();
    // Printed on success too, so the log shows how much was tried and from which seed.
    std::printf("random ad sequences: %d run from seed %llu, %lld steps, %d broke a rule\n", run,
                static_cast<unsigned long long>(base), steps, failed);
}

}  // namespace
