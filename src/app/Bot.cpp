#include "app/Bot.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "app/AlertDialogs.h"
#include "builtins/Camera.h"
#include "builtins/Collider.h"
#include "builtins/Rigidbody.h"
#include "builtins/Screen.h"
#include "builtins/ScriptedPointer.h"
#include "builtins/Ui.h"
#include "builtins/UiCanvas.h"
#include "builtins/UiEventSystem.h"
#include "engine/GameObject.h"
#include "gameplay/GameManager.h"
#include "gameplay/GrabableCharacter.h"
#include "gameplay/Level.h"
#include "gameplay/LevelManager.h"
#include "gameplay/Player.h"

namespace app {
namespace {

/// Distinguishes the bot's random numbers from the engine's for the same seed.
constexpr std::uint64_t kBotStream = 0x5EEDB07ULL;
/// Game seconds a level may take before the run counts as stuck.
constexpr double kSecondsPerLevel = 90.0;
// Turns the limit in game seconds into frames: 90 * 60 gives 5400 frames a level.
constexpr double kFramesPerSecond = 60.0;
/// Frames the bot reads an alert before it taps its button, and holds the tap.
constexpr int kAlertReadingFrames = 45;
constexpr int kAlertTapFrames = 5;

// Walks depth first, a parent before its children, so the order of siblings counts as well as
// their poses. Floats go in bit for bit: the smallest difference in a pose changes the hash.
std::uint64_t MixTree(std::uint64_t hash, const engine::Transform& t) {
    const glm::vec3 p = t.position();
    const glm::quat q = t.rotation();
    hash = Mix(hash, &p[0], sizeof(float) * 3);
    hash = Mix(hash, &q[0], sizeof(float) * 4);
    for (const engine::Transform* child : t.children()) {
        hash = MixTree(hash, *child);
    }
    return hash;
}

/// The parts of a character that the web can catch: objects with a collider and a body.
void CollectParts(engine::Transform& t, std::vector<engine::GameObject*>& out) {
    engine::GameObject& o = t.gameObject();
    // Both components are required, and PickTarget relies on it: it reads the mass of each
    // collected part without a null check.
    if (o.GetComponent<builtins::Collider>() && o.GetComponent<builtins::Rigidbody>()) {
        out.push_back(&o);
    }
    for (engine::Transform* child : t.children()) {
        CollectParts(*child, out);
    }
}

// Text beyond 63 characters is cut off by snprintf, never written past the buffer.
std::string Fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof(text), "%.*f", decimals, value);
    return text;
}

}  // namespace

Bot::Bot(engine::Engine& engine, builtins::ScriptedPointer& pointer, std::uint64_t seed, int levels,
         LineSink print)
    : engine_(engine),
      pointer_(pointer),
      random_(seed ^ kBotStream),
      levels_(levels),
      print_(std::move(print)),
      listener_(engine::Log::Listener::Bind<&Bot::OnLog>(this)) {
    // The listener is bound to this object, so the destructor has to take it out again before the
    // object goes.
    engine::Log::MessageReceived().Subscribe(listener_);
}

Bot::~Bot() {
    engine::Log::MessageReceived().Unsubscribe(listener_);
}

// Runs while the frame does, so it only counts; AfterFrame does the work once the frame is over.
// The text must match exactly.
void Bot::OnLog(const std::string& text, const std::string&, engine::LogType) {
    if (text == "LevelComplete") {
        ++completionsSeen_;
    }
}

// One level more than asked for is allowed, which leaves room for the splash and the menu: 3
// levels give 4 * 90 * 60 = 21600 frames.
std::int64_t Bot::FrameBudget() const {
    return static_cast<std::int64_t>((levels_ + 1) * kSecondsPerLevel * kFramesPerSecond);
}

bool Bot::Done() const {
    if (completed_ < levels_ || startCompleted_ < 0) {
        return false;
    }
    // The counter stops at the largest int (LevelManager::PlayedLevelNum), and so does the
    // count it has to reach.
    const int target = startCompleted_ > INT_MAX - levels_ ? INT_MAX : startCompleted_ + levels_;
    return gameplay::LevelManager::CurrentLevelNum() >= target;
}

void Bot::Wait(int minFrames, int maxFrames) {
    phase_ = Phase::Waiting;
    // Range leaves out its upper bound for integers, hence the + 1. Wait(8, 30) makes the bot act
    // on the 8th to the 30th BeforeFrame that gets as far as the countdown.
    framesLeft_ = random_.Range(minFrames, maxFrames + 1);
}

bool Bot::PickTarget(glm::vec2& screen) {
    if (!level_ || level_->characters.empty()) {
        return false;
    }
    const engine::Ref<builtins::Camera> camera = engine_.FindObjectOfType<builtins::Camera>();
    if (!camera) {
        return false;
    }
    const auto& list = level_->characters;
    // The cap keeps the size within int for the draw; in a longer list only the first 1000
    // characters can be chosen.
    const auto& character = list[static_cast<std::size_t>(
        random_.Range(0, static_cast<int>(std::min<std::size_t>(list.size(), 1000))))];
    if (!character) {
        return false;
    }
    std::vector<engine::GameObject*> parts;
    CollectParts(character->transform(), parts);
    if (parts.empty()) {
        return false;
    }
    // Mostly the heaviest part (the torso), which is the largest target; now and then another.
    engine::GameObject* part = parts.front();
    // One time in four the part is drawn from the whole list, which may give the heaviest again.
    // Otherwise the strict comparison below keeps the first of equally heavy parts.
    if (random_.Range(0, 4) == 0) {
        part = parts[static_cast<std::size_t>(random_.Range(0, static_cast<int>(parts.size())))];
    } else {
        for (engine::GameObject* p : parts) {
            if (p->GetComponent<builtins::Rigidbody>()->mass >
                part->GetComponent<builtins::Rigidbody>()->mass) {
                part = p;
            }
        }
    }
    const glm::vec3 point = camera->WorldToScreenPoint(part->transform().position());
    const glm::vec2 size = camera->PixelSize();
    // A point that is not in front of the camera still gets x and y values, so z is checked along
    // with the screen's edges.
    if (point.z <= 0.0f || point.x < 0.0f || point.y < 0.0f || point.x > size.x ||
        point.y > size.y) {
        return false;
    }
    screen = {point.x, point.y};
    return true;
}

bool Bot::FindPlay(glm::vec2& screen) const {
    const glm::vec2 size = builtins::ScreenPixelSize(engine_);
    const platform::UiCanvas canvas = builtins::UiCanvasOf(engine_);
    for (builtins::UiElement* element : builtins::UiElementsInDrawOrder(engine_)) {
        auto* button = dynamic_cast<builtins::Button*>(element);
        if (!button || button->label != kPlayLabel || !button->interactable) {
            continue;
        }
        const glm::vec2 centre = button->ScreenRect(canvas).centre;
        // Only a button a player could tap: on screen and not covered by another.
        if (centre.x < 0.0f || centre.y < 0.0f || centre.x > size.x || centre.y > size.y ||
            !(builtins::UiEventSystem::ButtonAt(engine_, centre, canvas) == button)) {
            continue;
        }
        screen = centre;
        return true;
    }
    return false;
}

bool Bot::FindAlertButton(glm::vec2& screen) const {
    // Most frames show no alert: without a live object of the dialog's name there is no dialog
    // root either, and a look by name costs far less than the walk of every UI element.
    if (!engine_.Find(AlertDialogs::kDialogName)) {
        return false;
    }
    const platform::UiCanvas canvas = builtins::UiCanvasOf(engine_);
    for (builtins::UiElement* element : builtins::UiElementsInDrawOrder(engine_)) {
        auto* button = dynamic_cast<builtins::Button*>(element);
        if (!button || !button->interactable ||
            button->transform().root().gameObject().name() != AlertDialogs::kDialogName) {
            continue;
        }
        const glm::vec2 centre = button->ScreenRect(canvas).centre;
        if (!(builtins::UiEventSystem::ButtonAt(engine_, centre, canvas) == button)) {
            continue;
        }
        screen = centre;
        return true;
    }
    return false;
}

// Returns true while the alert owns the frame, which keeps BeforeFrame from touching the pointer
// for menu or play.
bool Bot::AlertStep() {
    glm::vec2 at{0.0f};
    switch (alertPhase_) {
        case AlertPhase::None:
            if (!FindAlertButton(at)) {
                return false;
            }
            // Whatever the finger held goes; play picks up afresh after the alert.
            pointer_.Release();
            // A drag that is cut off here is not added to releases_, so grabs_ can end up higher.
            // The countdown stands still while the alert is attended to and runs only afterwards.
            phase_ = Phase::Waiting;
            framesLeft_ = kAlertTapFrames;
            alertPhase_ = AlertPhase::Reading;
            alertFrames_ = kAlertReadingFrames;
            return true;
        case AlertPhase::Reading:
            // The button is looked up each frame, so the press lands where it is now. If the
            // dialog has gone by itself, false lets play go on in this same frame.
            if (!FindAlertButton(at)) {
                alertPhase_ = AlertPhase::None;
                return false;
            }
            if (--alertFrames_ > 0) {
                return true;
            }
            pointer_.Press(at);
            print_("alert: button pressed at " + Fixed(at.x, 0) + ", " + Fixed(at.y, 0) +
                   " (screen pixels)");
            alertPhase_ = AlertPhase::Holding;
            alertFrames_ = kAlertTapFrames;
            return true;
        // Does not look for the button any more: the press must be let go even if the dialog
        // closed under it. A dialog still showing afterwards is read and tapped anew from None.
        case AlertPhase::Holding:
            if (--alertFrames_ > 0) {
                return true;
            }
            pointer_.Release();
            alertPhase_ = AlertPhase::None;
            return true;
    }
    return false;
}

void Bot::MenuStep() {
    switch (menuPhase_) {
        case MenuPhase::Looking:
            if (!FindPlay(playAt_)) {
                return;
            }
            print_("menu: scene " + engine_.activeSceneName() + " shows " + kPlayLabel + " at " +
                   Fixed(engine_.time().time(), 2) + " game seconds");
            // A moment to look at the menu, as a person would.
            menuPhase_ = MenuPhase::Seen;
            menuFrames_ = random_.Range(20, 41);
            return;
        case MenuPhase::Seen:
            if (--menuFrames_ > 0) {
                return;
            }
            // The button may have moved or gone during the pause, so its place is taken afresh; if
            // it is gone, the search starts over.
            if (!FindPlay(playAt_)) {
                menuPhase_ = MenuPhase::Looking;
                return;
            }
            pointer_.Press(playAt_);
            print_(std::string("menu: ") + kPlayLabel + " pressed at " + Fixed(playAt_.x, 0) +
                   ", " + Fixed(playAt_.y, 0) + " (screen pixels)");
            menuPhase_ = MenuPhase::Holding;
            menuFrames_ = random_.Range(4, 9);
            return;
        case MenuPhase::Holding:
            if (--menuFrames_ > 0) {
                return;
            }
            pointer_.Release();
            // The game comes half a second after the tap; a tap that did not take is tried
            // again after two seconds.
            menuPhase_ = MenuPhase::Loading;
            menuFrames_ = 120;
            return;
        case MenuPhase::Loading:
            // Only a tap that failed gets to the end of this count: once a level is in play,
            // BeforeFrame no longer calls MenuStep.
            if (--menuFrames_ <= 0) {
                menuPhase_ = MenuPhase::Looking;
            }
            return;
    }
}

void Bot::BeforeFrame() {
    playing_ = false;
    // A full-screen ad covers the game: nothing of it can be touched until the ad has gone.
    if (screenCovered_ && screenCovered_()) {
        return;
    }
    if (AlertStep()) {
        return;
    }
    if (startCompleted_ < 0) {
        // No level has been in play yet: the splash or the menu.
        MenuStep();
        return;
    }
    playing_ = true;
    if (!playsLevels_) {
        return;
    }
    switch (phase_) {
        case Phase::Waiting:
            if (--framesLeft_ > 0) {
                return;
            }
            if (!PickTarget(from_)) {
                Wait(10, 20);
                return;
            }
            pointer_.Press(from_);
            phase_ = Phase::Pressed;
            return;
        case Phase::Pressed:
        case Phase::Dragging:
        case Phase::Sliding: {
            if (dragFrame_ >= dragFrames_) {
                if (phase_ == Phase::Dragging) {
                    ++releases_;
                }
                pointer_.Release();
                Wait(8, 30);
                return;
            }
            ++dragFrame_;
            const float t = static_cast<float>(dragFrame_) / static_cast<float>(dragFrames_);
            pointer_.MoveTo(from_ + (to_ - from_) * t);
            return;
        }
    }
}

void Bot::AfterFrame() {
    // The frame just played counts for the level in play when the player could touch it.
    if (playing_ && level_ && !levelCompleted_) {
        levelPlaySeconds_ += engine_.time().deltaTime();
    }
    // A new level copy in place.
    const gameplay::GameManager* manager = gameplay::GameManager::instance.Get();
    const engine::Ref<gameplay::Level> current =
        manager ? manager->CurrentLevel() : engine::Ref<gameplay::Level>();
    if (current && !(current == level_)) {
        levelPlaySeconds_ = 0.0;
        levelStartGrabs_ = grabs_;
        levelCompleted_ = false;
        level_ = current;
        levelNumber_ = gameplay::LevelManager::PlayedLevelNum();
        levelAsset_ = gameplay::LevelManager::ActualLevelNum();
        levelCharacters_ = current->characters.size();
        levelStart_ = engine_.time().time();
        if (startCompleted_ < 0) {
            startCompleted_ = gameplay::LevelManager::CurrentLevelNum();
        }
    }
    if (completionsSeen_ > 0) {
        completionsSeen_ = 0;
        ++completed_;
        records_.push_back({levelAsset_, levelPlaySeconds_, grabs_ - levelStartGrabs_});
        levelCompleted_ = true;
        if (level_) {
            completedPoses_ = MixTree(completedPoses_, level_->transform());
        }
        print_("level " + std::to_string(levelNumber_) + ": asset " + std::to_string(levelAsset_) +
               ", characters " + std::to_string(levelCharacters_) + ", " +
               Fixed(engine_.time().time() - levelStart_, 2) + " game seconds");
    }
    if (phase_ == Phase::Pressed) {
        const engine::Ref<gameplay::Player> player = engine_.FindObjectOfType<gameplay::Player>();
        dragFrame_ = 0;
        if (player && player->isDragging) {
            ++grabs_;
            // Drag across the screen: up and to a side, over a third to half a second.
            phase_ = Phase::Dragging;
            dragFrames_ = random_.Range(20, 31);
            to_ = from_ + glm::vec2(random_.Range(-260.0f, 260.0f), random_.Range(120.0f, 380.0f));
        } else {
            // Nothing caught: slide a little, as a finger would, then let go.
            phase_ = Phase::Sliding;
            dragFrames_ = random_.Range(3, 8);
            to_ = from_ + glm::vec2(random_.Range(-40.0f, 40.0f), random_.Range(-40.0f, 40.0f));
        }
    }
}

Bot::Summary Bot::Summarise() const {
    Summary s;
    s.levels = completed_;
    s.grabs = grabs_;
    s.releases = releases_;
    s.gameSeconds = engine_.time().time();
    s.frames = engine_.time().frameCount();
    std::uint64_t hash = kFnvOffset;
    hash = MixValue(hash, s.levels);
    hash = MixValue(hash, s.grabs);
    hash = MixValue(hash, s.releases);
    hash = MixValue(hash, s.frames);
    hash = MixValue(hash, s.gameSeconds);
    const int counter = gameplay::LevelManager::CurrentLevelNum();
    hash = MixValue(hash, counter);
    hash = MixValue(hash, completedPoses_);
    if (level_) {
        hash = MixTree(hash, level_->transform());
    }
    s.stateHash = hash;
    return s;
}

}  // namespace app
