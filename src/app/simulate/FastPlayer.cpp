#include "app/simulate/FastPlayer.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "app/AlertDialogs.h"
#include "app/Bot.h"
#include "engine/Engine.h"
#include "gameplay/GameManager.h"
#include "gameplay/GrabableCharacter.h"
#include "gameplay/Level.h"
#include "gameplay/LevelManager.h"

namespace app::simulate {
namespace {

/// Distinguishes the fast player's numbers from the player model's for the same seed.
constexpr std::uint64_t kFastStream = 0xFA57;

engine::Ref<gameplay::Level> LevelInPlay() {
    const gameplay::GameManager* manager = gameplay::GameManager::instance.Get();
    return manager ? manager->CurrentLevel() : engine::Ref<gameplay::Level>();
}

}  // namespace

FastPlayer::FastPlayer(engine::Engine& engine, Bot& bot, const LevelTable& table,
                       std::uint64_t seed, ScreenCovered covered)
    : engine_(engine),
      bot_(bot),
      table_(table),
      random_(ModelRandom::SeedFor(seed, kFastStream, 0)),
      covered_(std::move(covered)) {
    bot_.LeaveLevelsToOthers();
}

void FastPlayer::BeforeFrame() {
    bot_.BeforeFrame();
}

double FastPlayer::GrabTime(int grab) const {
    return plan_.playSeconds * (grab + 1) / plan_.grabs;
}

void FastPlayer::Grab() {
    const std::vector<engine::Ref<gameplay::GrabableCharacter>>& listed = level_->characters;
    const auto live = std::find_if(listed.begin(), listed.end(),
                                   [](const auto& c) { return static_cast<bool>(c); });
    // Each grab left must release a listed character once the grabs left are as many as they.
    const auto left = static_cast<std::size_t>(plan_.grabs - grabsMade_);
    engine::Ref<gameplay::GrabableCharacter> target = released_;
    if (live != listed.end() && (listed.size() >= left || !released_)) {
        target = *live;
        released_ = target;
    }
    ++grabsMade_;
    ++grabs_;
    if (!target) {
        return;
    }
    // The game's grab and release, as the hand makes them; the release may complete the level.
    target->onClicked.Invoke();
    if (target) {
        target->onRelease.Invoke();
    }
}

void FastPlayer::AfterFrame() {
    const engine::Ref<gameplay::Level> current = LevelInPlay();
    if (level_ && current == level_ && !level_->IsDecided() && bot_.Playing()) {
        playSeconds_ += engine_.time().deltaTime();
        // A hair of slack: the play seconds add up float frame steps.
        while (level_ && !level_->IsDecided() && grabsMade_ < plan_.grabs &&
               playSeconds_ + 1e-6 >= GrabTime(grabsMade_)) {
            Grab();
        }
    }
    bot_.AfterFrame();
    if (current && !(current == level_)) {
        level_ = current;
        playSeconds_ = 0.0;
        grabsMade_ = 0;
        released_.Reset();
        const int asset = gameplay::LevelManager::ActualLevelNum();
        const std::optional<LevelTable::Sample> drawn = table_.Draw(asset, random_);
        if (!drawn) {
            throw std::runtime_error("the level table has no sample of level template " +
                                     std::to_string(asset) +
                                     "; measure one with webgrab simulate --calibrate");
        }
        plan_ = *drawn;
        // Every listed character takes a grab of its own.
        plan_.grabs = std::max(plan_.grabs, static_cast<int>(current->characters.size()));
    }
}

double FastPlayer::StepSeconds() const {
    if (engine_.Find(AlertDialogs::kDialogName)) {
        return kFrameSeconds;
    }
    const engine::Ref<gameplay::Level> current = LevelInPlay();
    if (!level_ || !(current == level_)) {
        return kFrameSeconds;
    }
    int frames = kCoarseFrames;
    if (!level_->IsDecided() && grabsMade_ < plan_.grabs && !(covered_ && covered_())) {
        // Land on the frame of the next grab, as a frame-by-frame run would.
        const double left = (GrabTime(grabsMade_) - playSeconds_) / kFrameSeconds;
        frames = std::clamp(static_cast<int>(std::ceil(left - 1e-6)), 1, kCoarseFrames);
    }
    return frames * kFrameSeconds;
}

}  // namespace app::simulate
