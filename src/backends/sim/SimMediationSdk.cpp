/*
 * Simulates an ad mediation SDK whose loads and shows are decided by settings, seeded random draws
 * and injected faults. Calls write their record first, then hand later work to Post for the main
 * loop or After for a timer; both drop it once the object is gone. Ad notifications pass through
 * Deliver, which may route them over a worker thread. Banner and MRec ads live in views_ and
 * refresh while visible, whereas full-screen ads move from ready_ to onScreen_ until
 * CloseOnScreen. Listeners may call back in, so state is updated before they are notified and
 * looked up again afterwards.
 */
#include "backends/sim/SimMediationSdk.h"

#include <algorithm>
#include <cassert>

#include "backends/sim/JsonLinesFile.h"
#include "backends/sim/SimRecord.h"
#include "backends/sim/SimTimers.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/OutsideText.h"
#include "engine/serialization/JsonRecord.h"

namespace platform::sim {
namespace {

using engine::serial::Json;

void AddInfo(Json& record, const AdInfo& info) {
    record["networkName"] = info.networkName;
    record["revenue"] = info.revenue;
    record["revenuePrecision"] = info.revenuePrecision;
    record["placement"] = info.placement;
    // A showId of 0 is left out of the record. ShowFullScreen sets the id, which ties the
    // notifications of one show together.
    if (info.showId != 0) {
        record["showId"] = info.showId;
    }
}

// Null in the record means the caller gave no text, which an empty string would hide.
Json OptionalText(const std::optional<std::string>& text) {
    return text ? Json(*text) : Json(nullptr);
}

MediationError NoNetworkError() {
    return MediationError{MediationErrorCode::NoNetwork,
                          "No network connection: the device is offline"};
}

}  // namespace

// The constructing thread is taken as the main thread, and later thread checks compare against it,
// so build this object on the main loop's thread.
SimMediationSdk::SimMediationSdk(SimTimers& timers, JsonLinesFile& file,
                                 const MediationSettings& settings, std::uint64_t seed,
                                 const DeviceInfo* network, std::vector<Fault> faults)
    : timers_(timers),
      file_(file),
      settings_(settings),
      network_(network),
      random_(seed),
      mainThread_(std::this_thread::get_id()),
      alive_(std::make_shared<bool>(true)) {
    // Settings made in code have not had their names parsed; a loaded file's pass again
    // without a warning.
    settings_.Validate(MediationSettings::kFileName);
    // Read after Validate, so the list reflects the validated settings. The settings' own faults
    // come first, followed by those the caller passed in.
    std::vector<Fault> all = settings_.Faults();
    all.insert(all.end(), faults.begin(), faults.end());
    dice_ = FaultDice(std::move(all), seed);
}

SimMediationSdk::~SimMediationSdk() = default;

// --- Records and notifications ---------------------------------------------------------------

Json SimMediationSdk::Record(const char* kind, const char* name) const {
    // The kind is itself the field name: "call" for what the game asked, "notification" for what
    // the SDK answered.
    Json record = Json::object();
    record["frame"] = timers_.engine().time().frameCount();
    record["service"] = "MediationSdk";
    record[kind] = name;
    return record;
}

Json SimMediationSdk::CallRecord(const char* call, const std::string& adUnit) const {
    Json record = Record("call", call);
    record["adUnit"] = adUnit;
    return record;
}

void SimMediationSdk::Write(const Json& record) {
    // The file gets the record as it is; the log line alone goes through ForLog.
    file_.Append(record);
    engine::Log::Debug("SimMediationSdk: " +
                       engine::OutsideText::ForLog(engine::serial::DumpJson(record)));
}

Json SimMediationSdk::NotificationRecord(const char* name, AdFormat format,
                                         const std::string& adUnit) const {
    // A worker thread is accepted only while offMain_ is set, which Deliver does for the length of
    // an OffMain fault.
    assert((std::this_thread::get_id() == mainThread_ || offMain_) &&
           "SimMediationSdk: notifications are delivered on the main thread; use Post");
    Json record = Record("notification", name);
    record["format"] = ToString(format);
    record["adUnit"] = adUnit;
    if (raisedOnWorker_) {
        record["raisedOnWorker"] = true;
    }
    return record;
}

void SimMediationSdk::NotifyAdInfo(AdFormat format, AdInfoEvent event, const std::string& adUnit,
                                   const AdInfo& info) {
    // The lambda captures its values by copy because Deliver may post it, and it then runs after
    // the caller's references have ended.
    Deliver(format, adUnit, ToString(event), [this, format, event, adUnit, info] {
        Json record = NotificationRecord(ToString(event), format, adUnit);
        AddInfo(record, info);
        // Written before the listeners run, so calls they make in response appear after the
        // notification that caused them.
        Write(record);
        adInfo_[{format, event}].Invoke(adUnit, info);
    });
}

void SimMediationSdk::NotifyLoadFailed(AdFormat format, const std::string& adUnit,
                                       const MediationError& error) {
    Deliver(format, adUnit, "LoadFailed", [this, format, adUnit, error] {
        Json record = NotificationRecord("LoadFailed", format, adUnit);
        record["code"] = ToString(error.code);
        record["message"] = error.message;
        Write(record);
        loadFailed_[format].Invoke(adUnit, error);
    });
}

void SimMediationSdk::NotifyDisplayFailed(AdFormat format, const std::string& adUnit,
                                          const MediationError& error, const AdInfo& info) {
    Deliver(format, adUnit, "DisplayFailed", [this, format, adUnit, error, info] {
        Json record = NotificationRecord("DisplayFailed", format, adUnit);
        record["code"] = ToString(error.code);
        record["message"] = error.message;
        AddInfo(record, info);
        Write(record);
        displayFailed_[format].Invoke(adUnit, error, info);
    });
}

void SimMediationSdk::NotifyReward(const std::string& adUnit, const AdReward& reward,
                                   const AdInfo& info) {
    Deliver(AdFormat::Rewarded, adUnit, "RewardReceived", [this, adUnit, reward, info] {
        Json record = NotificationRecord("RewardReceived", AdFormat::Rewarded, adUnit);
        record["label"] = reward.label;
        record["amount"] = reward.amount;
        AddInfo(record, info);
        Write(record);
        rewardReceived_.Invoke(adUnit, reward, info);
    });
}

// Runs notify in one of three ways: on a worker while the main thread waits, from the main loop
// after a worker has posted it, or directly. OffMain is rolled first; when it acts, WorkerThread
// is not rolled for that notification.
void SimMediationSdk::Deliver(AdFormat format, const std::string& adUnit, const char* name,
                              std::function<void()> notify) {
    assert(std::this_thread::get_id() == mainThread_);
    if (const Fault* offMain = dice_.Roll(TargetOf(format), FaultKind::OffMain)) {
        NoteFault(*offMain, dice_.Occasion(*offMain), format, adUnit, name);
        // The main thread waits while the worker runs the notification: nothing runs beside
        // it, and the run's order stays the same every time.
        offMain_ = true;
        std::thread worker([&notify] { notify(); });
        worker.join();
        offMain_ = false;
        return;
    }
    const Fault* fault = dice_.Roll(TargetOf(format), FaultKind::WorkerThread);
    if (!fault) {
        notify();
        return;
    }
    NoteFault(*fault, dice_.Occasion(*fault), format, adUnit, name);
    // The network's thread raises it and hands it to the main loop, as every answer of the
    // network is handed over; waiting for the worker here keeps the run's order the same
    // every time.
    std::thread worker([this, notify = std::move(notify)]() mutable {
        // Worked out on the worker itself, because the posted call runs on the main thread, where
        // the same comparison would give false.
        const bool offMain = std::this_thread::get_id() != mainThread_;
        Post([this, offMain, notify = std::move(notify)] {
            // Set just around notify, so that NotificationRecord marks this notification and later
            // ones go unmarked.
            raisedOnWorker_ = offMain;
            notify();
            raisedOnWorker_ = false;
        });
    });
    // Joining completes the handover, not the notification, which runs when the main loop takes
    // the posted call. Code after Deliver therefore cannot assume that listeners have been called.
    worker.join();
}

void SimMediationSdk::NoteFault(const Fault& fault, std::uint64_t occasion, AdFormat format,
                                const std::string& adUnit, const char* notification) {
    Json record = SimRecord::Fault(timers_.engine(), "MediationSdk", ToString(fault), occasion);
    record["format"] = ToString(format);
    record["adUnit"] = adUnit;
    // Delivery faults name the notification they acted on; load and show faults have none to name,
    // and the field is left out.
    if (notification) {
        record["notification"] = notification;
    }
    Write(record);
}

void SimMediationSdk::Post(std::function<void()> call) {
    // The posted call may run after this object is destroyed, so it holds a weak pointer to alive_
    // and does nothing once that has expired. A shared pointer would keep the token alive and
    // defeat the check.
    timers_.engine().PostToMainThread(
        [alive = std::weak_ptr<bool>(alive_), call = std::move(call)] {
            if (!alive.expired()) {
                call();
            }
        });
}

void SimMediationSdk::After(double seconds, std::function<void()> call) {
    // Timers get the same guard as Post, since a pending load, refresh or show end can outlast the
    // object.
    timers_.After(seconds, [alive = std::weak_ptr<bool>(alive_), call = std::move(call)] {
        if (!alive.expired()) {
            call();
        }
    });
}

double SimMediationSdk::Chance() {
    // A whole number of steps is scaled down to a fraction: a draw of 1 << 28 gives 0.25. The
    // power of two keeps the division exact in a double.
    constexpr int kSteps = 1 << 30;
    return static_cast<double>(random_.Range(0, kSteps)) / kSteps;
}

double SimMediationSdk::Now() const {
    return timers_.engine().time().realtimeSinceStartup();
}

bool SimMediationSdk::Offline() const {
    // Without a DeviceInfo the device counts as online, so no load fails for lack of a network.
    return network_ && network_->InternetReachability() == NetworkReachability::NotReachable;
}

// Checks the network again when the answer is due: a load that started well but ends offline fails
// with NoNetwork. An error drawn at the start is kept, so a load begun offline still fails if the
// network returns meanwhile.
std::optional<MediationError> SimMediationSdk::AnswerError(const LoadOutcome& outcome) const {
    if (!outcome.error && Offline()) {
        return NoNetworkError();
    }
    return outcome.error;
}

// Settles a load's outcome when it starts; the callers then wait out the latency and report it
// through AnswerError. Later changes to the network matter there, not here.
SimMediationSdk::LoadOutcome SimMediationSdk::DrawLoad(AdFormat format, const std::string& adUnit) {
    const AdUnitSettings& s = settings_.For(format);
    // Every load draws the same three numbers, so one load's outcome does not shift the
    // draws of the next.
    const double latencyDraw = Chance();
    const double errorDraw = Chance();
    const double fillDraw = Chance();
    LoadOutcome outcome;
    // Interpolates between the two limits: with a minimum of 1, a maximum of 3 and a draw of 0.25,
    // the latency is 1.5 seconds.
    outcome.latency =
        s.loadLatencyMinSeconds + (s.loadLatencyMaxSeconds - s.loadLatencyMinSeconds) * latencyDraw;
    // The first condition that holds decides the error, so the draws matter only once the SDK is
    // initialised and online.
    if (!initialized_) {
        outcome.error = MediationError{MediationErrorCode::SdkNotInitialized,
                                       "The SDK is not initialised yet: load after the "
                                       "SDK-initialised notification"};
    } else if (Offline()) {
        outcome.error = NoNetworkError();
    } else if (errorDraw < s.loadErrorRate) {
        outcome.error = MediationError{s.loadError, s.networkName + " failed to load an ad"};
    } else if (!(fillDraw < s.fillRate)) {
        // The fill rate applies to loads that passed the error test: an error rate of 0.1 and a
        // fill rate of 0.8 leave about 0.9 * 0.8 = 0.72 of the loads with an ad.
        outcome.error = MediationError{MediationErrorCode::NoFill, s.networkName + " has no ad"};
    }
    // Every load is an occasion of each load fault, whether it acts or not.
    const FaultTarget target = TargetOf(format);
    const Fault* noFill = dice_.Roll(target, FaultKind::NoFill);
    const std::uint64_t noFillOccasion = noFill ? dice_.Occasion(*noFill) : 0;
    const Fault* late = dice_.Roll(target, FaultKind::Late);
    const std::uint64_t lateOccasion = late ? dice_.Occasion(*late) : 0;
    const Fault* noAnswer = dice_.Roll(target, FaultKind::NoAnswer);
    const std::uint64_t noAnswerOccasion = noAnswer ? dice_.Occasion(*noAnswer) : 0;
    // No fill is the network's answer: a load that never reaches it fails as it would.
    if (noFill && initialized_ && !Offline()) {
        NoteFault(*noFill, noFillOccasion, format, adUnit);
        // Replaces an error drawn above, so the fault's NoFill wins over the settings' load error.
        outcome.error = MediationError{MediationErrorCode::NoFill, s.networkName + " has no ad"};
    }
    if (late) {
        NoteFault(*late, lateOccasion, format, adUnit);
        // The delay is added to the drawn latency and holds for failures too: 1.5 seconds drawn
        // and 10 from the fault give an answer after 11.5.
        outcome.latency += late->seconds;
    }
    if (noAnswer) {
        NoteFault(*noAnswer, noAnswerOccasion, format, adUnit);
        // The error and latency stay in the outcome, but callers must test answered first and
        // schedule nothing when it is false.
        outcome.answered = false;
    }
    return outcome;
}

// Describes an ad from the format's settings alone. Placement and showId belong to a show and are
// filled in by ShowFullScreen.
AdInfo SimMediationSdk::MakeAdInfo(AdFormat format, const std::string& adUnit) const {
    const AdUnitSettings& s = settings_.For(format);
    AdInfo info;
    info.adUnitIdentifier = adUnit;
    info.format = ToString(format);
    info.networkName = s.networkName;
    info.revenue = s.revenue;
    info.revenuePrecision = s.revenuePrecision;
    return info;
}

// --- The network's and the user's side -------------------------------------------------------

void SimMediationSdk::CloseShownAd() {
    // The close is posted, and the ad may be gone by the time it runs, so onScreen_ is tested
    // inside the call.
    Post([this] {
        Write(Record("call", "CloseShownAd"));
        if (onScreen_) {
            // Passing true marks a close by the user, which forfeits a reward that has not been
            // given yet.
            CloseOnScreen(true);
        }
    });
}

void SimMediationSdk::Click(AdFormat format) {
    Post([this, format] {
        Json record = Record("call", "Click");
        record["format"] = ToString(format);
        Write(record);
        // A full-screen ad of this format takes the click; otherwise the views are searched. A
        // click that finds neither is recorded and has no further effect.
        if (onScreen_ && onScreen_->format == format) {
            // The handlers may close the ad: notify from a copy.
            const OnScreen clicked = *onScreen_;
            for (int i = 0; i < clicked.faults.Copies(); ++i) {
                NotifyAdInfo(format, AdInfoEvent::Clicked, clicked.adUnit, clicked.info);
            }
            return;
        }
        for (const auto& [key, view] : views_) {
            if (key.first == format && view.visible && view.ad) {
                // The handler may change the views: stop after the first.
                const std::string adUnit = key.second;
                const AdInfo info = *view.ad;
                NotifyAdInfo(format, AdInfoEvent::Clicked, adUnit, info);
                return;
            }
        }
    });
}

std::optional<SimMediationSdk::ShownAd> SimMediationSdk::AdOnScreen() const {
    if (!onScreen_) {
        return std::nullopt;
    }
    ShownAd shown;
    shown.format = onScreen_->format;
    shown.adUnit = onScreen_->adUnit;
    shown.networkName = onScreen_->info.networkName;
    shown.placement = onScreen_->info.placement;
    // Clamped because a frame can begin after closesAt but before the closing timer has run. With
    // closesAt 40 and a frame time of 35.5, 4.5 seconds are left.
    shown.secondsLeft =
        std::max(0.0, onScreen_->closesAt - timers_.engine().time().frameRealtime());
    return shown;
}

std::vector<SimMediationSdk::VisibleView> SimMediationSdk::VisibleViews() const {
    std::vector<std::pair<std::uint64_t, VisibleView>> ordered;
    for (const auto& [key, view] : views_) {
        if (view.visible) {
            VisibleView visible;
            visible.format = key.first;
            visible.adUnit = key.second;
            visible.position = view.position;
            // A view that is shown while its first load is pending is listed too, with an empty
            // network name.
            visible.networkName = view.ad ? view.ad->networkName : std::string();
            visible.widthPixels = view.widthPixels;
            visible.background = view.background;
            ordered.push_back({view.createdOrder, std::move(visible)});
        }
    }
    // Sorted by creation rather than by the map's key. The order numbers come from one rising
    // counter, so no two are equal, and a recreated view moves to the end.
    std::sort(ordered.begin(), ordered.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<VisibleView> views;
    views.reserve(ordered.size());
    for (auto& entry : ordered) {
        views.push_back(std::move(entry.second));
    }
    return views;
}

// --- Consent and start-up --------------------------------------------------------------------

void SimMediationSdk::SetHasUserConsent(bool hasConsent) {
    // The value is recorded but not stored, so loads and shows go the same way whatever was
    // passed.
    Json record = Record("call", "SetHasUserConsent");
    record["hasConsent"] = hasConsent;
    Write(record);
}

void SimMediationSdk::SetDoNotSell(bool doNotSell) {
    Json record = Record("call", "SetDoNotSell");
    record["doNotSell"] = doNotSell;
    Write(record);
}

void SimMediationSdk::SetSdkKey(const std::string& sdkKey) {
    // NOTE: the key is a build setting and stays out of the record and the log.
    Json record = Record("call", "SetSdkKey");
    record["keyGiven"] = !sdkKey.empty();
    Write(record);
}

void SimMediationSdk::InitializeSdk() {
    Json record = Record("call", "InitializeSdk");
    // A call during or after initialisation is recorded as ignored; letting it through would
    // schedule a second SdkInitialized notification.
    const bool first = !initializing_ && !initialized_;
    record["ignored"] = !first;
    Write(record);
    if (!first) {
        return;
    }
    initializing_ = true;
    After(settings_.initializationSeconds, [this] {
        initializing_ = false;
        // Set before the listeners are invoked, so one that loads an ad at once is not refused
        // with SdkNotInitialized.
        initialized_ = true;
        MediationSdkConfiguration configuration;
        configuration.countryCode = settings_.countryCode;
        configuration.isTestMode = settings_.isTestMode;
        // This notification does not pass through Deliver, so the delivery faults leave it alone
        // and it needs a thread check of its own.
        assert(std::this_thread::get_id() == mainThread_);
        Json done = Record("notification", "SdkInitialized");
        done["countryCode"] = configuration.countryCode;
        done["isTestMode"] = configuration.isTestMode;
        Write(done);
        sdkInitialized_.Invoke(configuration);
    });
}

// --- Subscriptions ---------------------------------------------------------------------------

void SimMediationSdk::SubscribeSdkInitialized(const SdkInitializedHandler& handler) {
    Write(Record("call", "SubscribeSdkInitialized"));
    // Nothing replays the notification: a listener added after initialisation has finished is not
    // called for it.
    sdkInitialized_.AddListener(handler);
}

void SimMediationSdk::UnsubscribeSdkInitialized(const SdkInitializedHandler& handler) {
    Write(Record("call", "UnsubscribeSdkInitialized"));
    sdkInitialized_.RemoveListener(handler);
}

void SimMediationSdk::SubscribeAdInfoEvent(AdFormat format, AdInfoEvent event,
                                           const AdInfoHandler& handler) {
    Json record = Record("call", "SubscribeAdInfoEvent");
    record["format"] = ToString(format);
    record["event"] = ToString(event);
    Write(record);
    // Listeners are kept per pair of format and event, so one for a banner's RevenuePaid hears
    // nothing of MRec ads.
    adInfo_[{format, event}].AddListener(handler);
}

void SimMediationSdk::UnsubscribeAdInfoEvent(AdFormat format, AdInfoEvent event,
                                             const AdInfoHandler& handler) {
    Json record = Record("call", "UnsubscribeAdInfoEvent");
    record["format"] = ToString(format);
    record["event"] = ToString(event);
    Write(record);
    adInfo_[{format, event}].RemoveListener(handler);
}

void SimMediationSdk::SubscribeLoadFailed(AdFormat format, const AdLoadFailedHandler& handler) {
    Json record = Record("call", "SubscribeLoadFailed");
    record["format"] = ToString(format);
    Write(record);
    loadFailed_[format].AddListener(handler);
}

void SimMediationSdk::UnsubscribeLoadFailed(AdFormat format, const AdLoadFailedHandler& handler) {
    Json record = Record("call", "UnsubscribeLoadFailed");
    record["format"] = ToString(format);
    Write(record);
    loadFailed_[format].RemoveListener(handler);
}

void SimMediationSdk::SubscribeDisplayFailed(AdFormat format,
                                             const AdDisplayFailedHandler& handler) {
    Json record = Record("call", "SubscribeDisplayFailed");
    record["format"] = ToString(format);
    Write(record);
    displayFailed_[format].AddListener(handler);
}

void SimMediationSdk::UnsubscribeDisplayFailed(AdFormat format,
                                               const AdDisplayFailedHandler& handler) {
    Json record = Record("call", "UnsubscribeDisplayFailed");
    record["format"] = ToString(format);
    Write(record);
    displayFailed_[format].RemoveListener(handler);
}

void SimMediationSdk::SubscribeRewardReceived(const AdRewardHandler& handler) {
    Write(Record("call", "SubscribeRewardReceived"));
    rewardReceived_.AddListener(handler);
}

void SimMediationSdk::UnsubscribeRewardReceived(const AdRewardHandler& handler) {
    Write(Record("call", "UnsubscribeRewardReceived"));
    rewardReceived_.RemoveListener(handler);
}

// --- Views -----------------------------------------------------------------------------------

void SimMediationSdk::SetBannerWidth(const std::string& adUnit, float widthPixels) {
    Json record = CallRecord("SetBannerWidth", adUnit);
    record["widthPixels"] = widthPixels;
    Write(record);
    // Held until CreateBanner picks it up. A banner that already exists keeps its width; the new
    // one applies to the next creation for this ad unit.
    pendingWidths_[adUnit] = widthPixels;
}

void SimMediationSdk::CreateBanner(const std::string& adUnit, BannerPosition position) {
    CreateView(AdFormat::Banner, "CreateBanner", adUnit, position);
}

void SimMediationSdk::SetBannerExtraParameter(const std::string& adUnit, const std::string& key,
                                              const std::string& value) {
    Json record = CallRecord("SetBannerExtraParameter", adUnit);
    record["key"] = key;
    record["value"] = value;
    Write(record);
}

void SimMediationSdk::SetBannerBackgroundColor(const std::string& adUnit, const AdColor& color) {
    Json record = CallRecord("SetBannerBackgroundColor", adUnit);
    record["color"] = {color.r, color.g, color.b, color.a};
    Write(record);
    // The colour is applied to an existing banner only. Unlike the width, one set before
    // CreateBanner is not remembered.
    if (View* view = FindView(AdFormat::Banner, adUnit, 0)) {
        view->background = color;
    }
}

void SimMediationSdk::LoadBanner(const std::string& adUnit) {
    Write(CallRecord("LoadBanner", adUnit));
    if (View* view = FindView(AdFormat::Banner, adUnit, 0)) {
        StartViewLoad(AdFormat::Banner, adUnit, *view);
        return;
    }
    // Posted so that the listener does not run inside LoadBanner. This path skips DrawLoad, so it
    // uses up no random draws and counts as no occasion for the load faults.
    Post([this, adUnit] {
        NotifyLoadFailed(AdFormat::Banner, adUnit,
                         MediationError{MediationErrorCode::InvalidAdUnit,
                                        "No banner was created for this ad unit: call "
                                        "CreateBanner before LoadBanner"});
    });
}

void SimMediationSdk::ShowBanner(const std::string& adUnit) {
    ShowView(AdFormat::Banner, "ShowBanner", adUnit);
}

void SimMediationSdk::HideBanner(const std::string& adUnit) {
    HideView(AdFormat::Banner, "HideBanner", adUnit);
}

void SimMediationSdk::CreateMRec(const std::string& adUnit, BannerPosition position) {
    CreateView(AdFormat::MRec, "CreateMRec", adUnit, position);
}

void SimMediationSdk::ShowMRec(const std::string& adUnit) {
    ShowView(AdFormat::MRec, "ShowMRec", adUnit);
}

void SimMediationSdk::HideMRec(const std::string& adUnit) {
    HideView(AdFormat::MRec, "HideMRec", adUnit);
}

void SimMediationSdk::CreateView(AdFormat format, const char* call, const std::string& adUnit,
                                 BannerPosition position) {
    Json record = CallRecord(call, adUnit);
    record["position"] = ToString(position);
    Write(record);
    // A second creation replaces the view; answers meant for the old one are dropped.
    View view;
    // The new id is what drops the old view's answers: pending timers carry the id they were
    // started for, and FindView no longer matches it.
    view.id = nextId_++;
    view.createdOrder = view.id;
    view.position = position;
    if (format == AdFormat::Banner) {
        if (auto width = pendingWidths_.find(adUnit); width != pendingWidths_.end()) {
            view.widthPixels = width->second;
            // A width serves one creation; a banner created again needs SetBannerWidth before it
            // once more.
            pendingWidths_.erase(width);
        }
    }
    views_[{format, adUnit}] = view;
}

// An id of 0 accepts whichever view is there; another id matches that one creation and gives null
// once the view is replaced. Look the view up again after notifying, because a listener may have
// replaced it.
SimMediationSdk::View* SimMediationSdk::FindView(AdFormat format, const std::string& adUnit,
                                                 std::uint64_t id) {
    auto it = views_.find({format, adUnit});
    if (it == views_.end() || (id != 0 && it->second.id != id)) {
        return nullptr;
    }
    return &it->second;
}

// Keeps a visible view in a cycle: the load is answered, listeners are told, and the next refresh
// is scheduled, which starts another load. A hidden view gets its ad but neither pays nor
// refreshes until it is shown.
void SimMediationSdk::StartViewLoad(AdFormat format, const std::string& adUnit, View& view) {
    const LoadOutcome outcome = DrawLoad(format, adUnit);
    // Counted before the answered test, so a load that gets no answer keeps the count above 0 and
    // ShowView starts no other for a view without an ad.
    ++view.loadsInFlight;
    if (!outcome.answered) {
        // The view waits for this answer for ever: it asks for no other ad.
        return;
    }
    const std::uint64_t id = view.id;
    After(outcome.latency, [this, format, adUnit, id, outcome] {
        // Looked up by id instead of capturing the reference, since the view may have been
        // replaced during the latency. Its answer then ends here without a notification.
        View* answered = FindView(format, adUnit, id);
        if (!answered) {
            return;
        }
        --answered->loadsInFlight;
        if (const std::optional<MediationError> error = AnswerError(outcome)) {
            // A failed refresh leaves the previous ad on screen.
            NotifyLoadFailed(format, adUnit, *error);
        } else {
            const AdInfo info = MakeAdInfo(format, adUnit);
            // Stored before Loaded is sent, so a listener that shows the view at once finds the
            // ad. ShowView then marks it paid, and the check below does not pay a second time.
            answered->ad = info;
            answered->adPaid = false;
            NotifyAdInfo(format, AdInfoEvent::Loaded, adUnit, info);
            // The handlers may have shown, hidden or replaced the view: look it up again.
            View* shown = FindView(format, adUnit, id);
            if (shown && shown->visible && !shown->adPaid) {
                shown->adPaid = true;
                NotifyAdInfo(format, AdInfoEvent::RevenuePaid, adUnit, info);
            }
        }
        // Reached after failures as well, so a visible view whose load failed tries again at the
        // next refresh.
        if (View* after = FindView(format, adUnit, id); after && after->visible) {
            ScheduleRefresh(format, adUnit, *after);
        }
    });
}

void SimMediationSdk::ScheduleRefresh(AdFormat format, const std::string& adUnit, View& view) {
    // Only the latest scheduled refresh counts; hiding the view cancels it.
    const std::uint64_t generation = ++view.refreshGeneration;
    const std::uint64_t id = view.id;
    After(settings_.For(format).refreshSeconds, [this, format, adUnit, id, generation] {
        View* due = FindView(format, adUnit, id);
        if (due && due->visible && due->refreshGeneration == generation) {
            StartViewLoad(format, adUnit, *due);
        }
    });
}

void SimMediationSdk::ShowView(AdFormat format, const char* call, const std::string& adUnit) {
    Write(CallRecord(call, adUnit));
    View* view = FindView(format, adUnit, 0);
    // Showing a visible view again is recorded but neither pays nor restarts its refresh timer.
    if (!view || view->visible) {
        return;
    }
    view->visible = true;
    if (!view->ad) {
        // A load already under way is enough: visible is set by now, so its answer pays and
        // schedules the refresh.
        if (view->loadsInFlight == 0) {
            StartViewLoad(format, adUnit, *view);
        }
        return;
    }
    // Offline, the impression cannot be counted: the ad pays when it is next shown online.
    if (!view->adPaid && !Offline()) {
        // Marked before the posted call runs, so hiding and showing the view in between cannot pay
        // twice for one ad. The info is captured by value because the view may hold another ad by
        // then.
        view->adPaid = true;
        Post([this, format, adUnit, info = *view->ad] {
            NotifyAdInfo(format, AdInfoEvent::RevenuePaid, adUnit, info);
        });
    }
    ScheduleRefresh(format, adUnit, *view);
}

void SimMediationSdk::HideView(AdFormat format, const char* call, const std::string& adUnit) {
    Write(CallRecord(call, adUnit));
    if (View* view = FindView(format, adUnit, 0)) {
        // The ad and its paid mark survive hiding, so the next show brings back the same ad
        // without a second payment.
        view->visible = false;
        ++view->refreshGeneration;
    }
}

// --- Full-screen formats ---------------------------------------------------------------------

void SimMediationSdk::LoadInterstitial(const std::string& adUnit) {
    LoadFullScreen(AdFormat::Interstitial, "LoadInterstitial", adUnit);
}

bool SimMediationSdk::IsInterstitialReady(const std::string& adUnit) {
    return IsFullScreenReady(AdFormat::Interstitial, "IsInterstitialReady", adUnit);
}

void SimMediationSdk::ShowInterstitial(const std::string& adUnit,
                                       const std::optional<std::string>& placement,
                                       const std::optional<std::string>& customData) {
    ShowFullScreen(AdFormat::Interstitial, "ShowInterstitial", adUnit, placement, customData);
}

void SimMediationSdk::LoadRewardedAd(const std::string& adUnit) {
    LoadFullScreen(AdFormat::Rewarded, "LoadRewardedAd", adUnit);
}

bool SimMediationSdk::IsRewardedAdReady(const std::string& adUnit) {
    return IsFullScreenReady(AdFormat::Rewarded, "IsRewardedAdReady", adUnit);
}

void SimMediationSdk::ShowRewardedAd(const std::string& adUnit,
                                     const std::optional<std::string>& placement,
                                     const std::optional<std::string>& customData) {
    ShowFullScreen(AdFormat::Rewarded, "ShowRewardedAd", adUnit, placement, customData);
}

void SimMediationSdk::LoadAppOpenAd(const std::string& adUnit) {
    LoadFullScreen(AdFormat::AppOpen, "LoadAppOpenAd", adUnit);
}

bool SimMediationSdk::IsAppOpenAdReady(const std::string& adUnit) {
    return IsFullScreenReady(AdFormat::AppOpen, "IsAppOpenAdReady", adUnit);
}

void SimMediationSdk::ShowAppOpenAd(const std::string& adUnit,
                                    const std::optional<std::string>& placement,
                                    const std::optional<std::string>& customData) {
    ShowFullScreen(AdFormat::AppOpen, "ShowAppOpenAd", adUnit, placement, customData);
}

void SimMediationSdk::LoadFullScreen(AdFormat format, const char* call, const std::string& adUnit) {
    Write(CallRecord(call, adUnit));
    const LoadOutcome outcome = DrawLoad(format, adUnit);
    // Neither Loaded nor LoadFailed will follow for this call; the game can still start another
    // load.
    if (!outcome.answered) {
        return;
    }
    After(outcome.latency, [this, format, adUnit, outcome] {
        if (const std::optional<MediationError> error = AnswerError(outcome)) {
            NotifyLoadFailed(format, adUnit, *error);
            return;
        }
        const AdInfo info = MakeAdInfo(format, adUnit);
        // Stored before the notification, so a listener can show the ad straight away. One ad is
        // kept per format and ad unit: a second finished load replaces the first.
        ready_[{format, adUnit}] = info;
        NotifyAdInfo(format, AdInfoEvent::Loaded, adUnit, info);
    });
}

bool SimMediationSdk::IsFullScreenReady(AdFormat format, const char* call,
                                        const std::string& adUnit) {
    // Ready means an ad is stored, not that a show would succeed: while another full-screen ad is
    // up this is still true, and showing fails with AdAlreadyShowing.
    const bool ready = initialized_ && ready_.count({format, adUnit}) != 0;
    Json record = CallRecord(call, adUnit);
    record["ready"] = ready;
    Write(record);
    return ready;
}

std::vector<SimMediationSdk::Rolled> SimMediationSdk::RollShowFaults(AdFormat format) {
    constexpr FaultKind kShowKinds[] = {FaultKind::DisplayFailed,    FaultKind::Duplicate,
                                        FaultKind::RewardAfterClose, FaultKind::RewardWithoutClose,
                                        FaultKind::EndCard,          FaultKind::Stray};
    std::vector<Rolled> rolled;
    // Each kind is rolled without stopping at the first hit, so several faults can act on one
    // show. The occasion is saved with the fault because it is noted later, or not at all if the
    // show is refused.
    for (FaultKind kind : kShowKinds) {
        if (const Fault* fault = dice_.Roll(TargetOf(format), kind)) {
            rolled.push_back({fault, dice_.Occasion(*fault)});
        }
    }
    return rolled;
}

void SimMediationSdk::ShowFullScreen(AdFormat format, const char* call, const std::string& adUnit,
                                     const std::optional<std::string>& placement,
                                     const std::optional<std::string>& customData) {
    Json record = CallRecord(call, adUnit);
    record["placement"] = OptionalText(placement);
    record["customData"] = OptionalText(customData);
    Write(record);

    const AdUnitSettings& s = settings_.For(format);
    // Every show call is an occasion of each show fault, whether it acts or not.
    const std::vector<Rolled> rolled = RollShowFaults(format);
    const auto rolledKind = [&rolled](FaultKind kind) -> const Rolled* {
        for (const Rolled& r : rolled) {
            if (r.fault->kind == kind) {
                return &r;
            }
        }
        return nullptr;
    };
    std::optional<MediationError> error;
    // A refused show still has to report an AdInfo, so one is built from the settings; the loaded
    // ad's own info replaces it when there is one.
    AdInfo info = MakeAdInfo(format, adUnit);
    info.placement = placement.value_or("");
    // Every show call is a show of its own, named in each of its notifications.
    const std::uint64_t showId = nextId_++;
    auto ready = ready_.find({format, adUnit});
    // The first condition that holds wins, and the final branch alone uses up the stored ad.
    if (!initialized_) {
        error =
            MediationError{MediationErrorCode::SdkNotInitialized, "The SDK is not initialised yet"};
    } else if (onScreen_) {
        // The ad on screen stays; the ready one stays ready.
        error = MediationError{MediationErrorCode::AdAlreadyShowing,
                               "Another full-screen ad is on screen"};
    } else if (ready == ready_.end()) {
        error = MediationError{MediationErrorCode::AdNotReady,
                               "No ad is loaded for this ad unit: load it and wait for the "
                               "loaded notification"};
    } else {
        info = ready->second;
        info.placement = placement.value_or("");
        // Erased before the display outcome is known, so an ad that fails to display is spent and
        // must be loaded again. The info has to be copied out first, as erasing ends the
        // iterator's use.
        ready_.erase(ready);
        // Drawn even when the DisplayFailed fault decides the result, so that the fault does not
        // shift the random draws that follow.
        const bool drawnError = Chance() < s.displayErrorRate;
        if (const Rolled* failed = rolledKind(FaultKind::DisplayFailed)) {
            NoteFault(*failed->fault, failed->occasion, format, adUnit);
            error = MediationError{s.displayError, s.networkName + " failed to show the ad"};
        } else if (drawnError) {
            error = MediationError{s.displayError, s.networkName + " failed to show the ad"};
        }
    }
    // Set after the branches, because taking the loaded ad's info would overwrite an id set
    // earlier.
    info.showId = showId;
    ShowFaults faults;
    // Handled before the error return because it repeats the DisplayFailed notification as well as
    // those of a successful show.
    if (const Rolled* duplicate = rolledKind(FaultKind::Duplicate)) {
        NoteFault(*duplicate->fault, duplicate->occasion, format, adUnit);
        faults.duplicate = true;
    }
    if (error) {
        Post([this, format, adUnit, error = *error, info, copies = faults.Copies()] {
            for (int i = 0; i < copies; ++i) {
                NotifyDisplayFailed(format, adUnit, error, info);
            }
        });
        return;
    }
    // The faults that bend the show's end act only on a show that goes on screen.
    for (const Rolled& r : rolled) {
        switch (r.fault->kind) {
            case FaultKind::RewardAfterClose:
                faults.rewardAfterClose = true;
                break;
            case FaultKind::RewardWithoutClose:
                faults.rewardWithoutClose = true;
                break;
            case FaultKind::EndCard:
                faults.endCardSeconds = r.fault->seconds;
                break;
            case FaultKind::Stray:
                faults.straySeconds = r.fault->seconds;
                break;
            default:
                // Duplicate arrives here already noted above. Using continue skips the NoteFault
                // below, where break would record it a second time.
                continue;
        }
        NoteFault(*r.fault, r.occasion, format, adUnit);
    }

    OnScreen shown;
    shown.id = showId;
    shown.format = format;
    shown.adUnit = adUnit;
    shown.info = info;
    shown.faults = faults;
    double length = s.showSeconds;
    if (format == AdFormat::Rewarded && Chance() < s.closesEarlyRate) {
        shown.watchesToEnd = false;
        // The early close cannot lengthen the show: 5 seconds against a full 30 gives 5, and 40
        // against 30 gives 30. Either way watchesToEnd is false and no reward is earned.
        length = std::min(s.closesEarlySeconds, s.showSeconds);
    }
    shown.closesAt = Now() + length;
    // Occupied at once, before Displayed is delivered, so a second show call made right after this
    // one is refused.
    onScreen_ = shown;
    // An ad loaded before the network went shows from its cache, but pays nothing offline.
    const bool pays = !Offline();
    Post([this, format, adUnit, info, pays, copies = faults.Copies()] {
        for (int i = 0; i < copies; ++i) {
            NotifyAdInfo(format, AdInfoEvent::Displayed, adUnit, info);
        }
        // Payment follows the last Displayed copy: with two copies the order is Displayed,
        // Displayed, RevenuePaid, RevenuePaid.
        for (int i = 0; pays && i < copies; ++i) {
            NotifyAdInfo(format, AdInfoEvent::RevenuePaid, adUnit, info);
        }
    });
    // The timer carries the show's id, so if the user closes this ad early, its timer cannot end
    // the next one.
    After(length, [this, id = shown.id] { EndOfVideo(id); });
}

void SimMediationSdk::EndOfVideo(std::uint64_t id) {
    if (!onScreen_ || onScreen_->id != id) {
        return;
    }
    OnScreen& shown = *onScreen_;
    // An end card needs the fault, the rewarded format and a show watched to its end; otherwise
    // the ad closes now, as its own ending and not the user's.
    if (!shown.faults.endCardSeconds || shown.format != AdFormat::Rewarded || !shown.watchesToEnd) {
        CloseOnScreen(false);
        return;
    }
    // The video is over and earned its reward; the end card stays until the user leaves it.
    shown.rewardGiven = true;
    // Moved forward so that AdOnScreen counts down the end card instead of staying at 0.
    shown.closesAt = Now() + *shown.faults.endCardSeconds;
    const AdUnitSettings& s = settings_.For(AdFormat::Rewarded);
    // The rest works from a copy, so it does not rely on onScreen_ still holding this show once
    // listeners have run.
    const OnScreen copy = shown;
    for (int i = 0; i < copy.faults.Copies(); ++i) {
        NotifyReward(copy.adUnit, AdReward{s.rewardLabel, s.rewardAmount}, copy.info);
    }
    After(*copy.faults.endCardSeconds, [this, id] {
        // The user may have left the end card already, and a new ad may be up, so the id is
        // compared again.
        if (onScreen_ && onScreen_->id == id) {
            CloseOnScreen(false);
        }
    });
}

// Needs an ad in onScreen_, which the callers check before calling.
void SimMediationSdk::CloseOnScreen(bool byUser) {
    const OnScreen closed = *onScreen_;
    // Cleared before notifying, so a listener that shows the next ad on Hidden is not refused with
    // AdAlreadyShowing. What follows uses the copy.
    onScreen_.reset();
    const std::string& adUnit = closed.adUnit;
    const int copies = closed.faults.Copies();
    const auto hidden = [&] {
        for (int i = 0; i < copies; ++i) {
            NotifyAdInfo(closed.format, AdInfoEvent::Hidden, adUnit, closed.info);
        }
    };
    if (closed.format != AdFormat::Rewarded) {
        hidden();
        ScheduleStray(closed, false);
        return;
    }
    // A user who closes the ad before its end earns nothing; one who leaves the end card has
    // had the reward already.
    const bool earned = closed.watchesToEnd && !byUser && !closed.rewardGiven;
    const AdUnitSettings& s = settings_.For(AdFormat::Rewarded);
    const AdReward reward{s.rewardLabel, s.rewardAmount};
    // Sends nothing when no reward was earned, so most orders below then come down to Hidden
    // alone, and HiddenMissing to silence.
    const auto rewardIfEarned = [&] {
        for (int i = 0; earned && i < copies; ++i) {
            NotifyReward(adUnit, reward, closed.info);
        }
    };
    RewardOrder order = s.order;
    // A fault overrides the order from the settings, and rewardAfterClose wins if both faults
    // acted on this show.
    if (closed.faults.rewardAfterClose) {
        order = RewardOrder::RewardAfterHidden;
    } else if (closed.faults.rewardWithoutClose) {
        order = RewardOrder::HiddenMissing;
    }
    switch (order) {
        case RewardOrder::RewardBeforeHidden:
            rewardIfEarned();
            hidden();
            break;
        case RewardOrder::RewardAfterHidden:
            hidden();
            rewardIfEarned();
            break;
        // The game gets no Hidden here although the ad is off the screen and another can be shown.
        case RewardOrder::HiddenMissing:
            rewardIfEarned();
            break;
        case RewardOrder::RewardTwice:
            rewardIfEarned();
            rewardIfEarned();
            hidden();
            break;
        case RewardOrder::HiddenTwice:
            // Duplicate copies multiply with this order: two copies sent twice make four Hidden
            // notifications.
            rewardIfEarned();
            hidden();
            hidden();
            break;
    }
    // A reward given at the end card counts as well, so the stray repeats the reward whichever way
    // it was given.
    ScheduleStray(closed, earned || closed.rewardGiven);
}

void SimMediationSdk::ScheduleStray(const OnScreen& closed, bool earned) {
    if (!closed.faults.straySeconds) {
        return;
    }
    // The closed show is captured by value because another ad may be on screen by then. The stray
    // carries the old showId, which lets a listener tell it from the current show.
    After(*closed.faults.straySeconds, [this, closed, earned] {
        if (earned) {
            const AdUnitSettings& s = settings_.For(AdFormat::Rewarded);
            NotifyReward(closed.adUnit, AdReward{s.rewardLabel, s.rewardAmount}, closed.info);
        }
        // Sent whether or not a reward was earned, and also after the HiddenMissing order, where
        // it is the first Hidden the game hears for this show.
        NotifyAdInfo(closed.format, AdInfoEvent::Hidden, closed.adUnit, closed.info);
    });
}

}  // namespace platform::sim
