#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Delegate.h"
#include "engine/Task.h"
#include "engine/Template.h"
#include "engine/TypeRegistry.h"

namespace gameplay {

/// The level numbering, kept in the PrefsStore, and the asynchronous load of a level asset.
/// One per gameplay scene, wired to the GameManager by the scene.
class LevelManager : public engine::Component {
  public:
    static constexpr const char* kCurrentLevelKey = "CurrentLevel";
    static constexpr const char* kActualLevelKey = "ActualLevel";

    /// Asset path prefix of the level assets; the index follows in decimal.
    std::string LevelsPath = "LevelPrefabs/Level";
    /// Number of packaged levels (LevelsPath + 0 .. maxLevels - 1); must be at least 1.
    int maxLevels = 0;
    /// The level-complete panel shows after every level whose number is a multiple of this;
    /// 0 turns it off.
    int showLevelCompleteAt = 5;
    /// The level template loaded last, kept for restarts.
    std::shared_ptr<const engine::Template> currentLevelPrefabRef;
    /// Every level template loaded so far, by path, held for the manager's life: the levels
    /// repeat in a loop of a few templates, and a template held here stays in the loader's
    /// memory, so each is read and parsed once rather than at every level of the loop. A load
    /// still takes a frame, as one from memory does.
    std::map<std::string, std::shared_ptr<const engine::Template>> loadedLevels;

    /// Receives the loaded level template.
    using LevelLoaded = engine::Delegate<void(std::shared_ptr<const engine::Template>)>;

    static void Describe(engine::TypeRegistry::Builder<LevelManager>& t);

    /// Levels completed so far ("CurrentLevel", default 0); read from the PrefsStore on every
    /// access and written with a plain set. 0 and no effect without a PrefsStore service.
    static int CurrentLevelNum();
    static void SetCurrentLevelNum(int value);
    /// Index of the level asset to load ("ActualLevel", default 0), as CurrentLevelNum.
    static int ActualLevelNum();
    static void SetActualLevelNum(int value);
    /// The one-based number of the level being played: CurrentLevelNum + 1, held at the largest
    /// int so that a tampered store cannot overflow it.
    static int PlayedLevelNum();
    /// The one-based number of the level that follows `completed` levels, held as above.
    static int PlayedLevelNum(int completed);

    /// The asset index that `completed` levels lead to among `levels` packaged ones:
    /// `completed` mod `levels`, with a negative count read as 0 (0 when `levels` is below 1).
    static int DerivedLevelIndex(int completed, int levels);

    /// A timed sequence for the caller to run on a host of its own: it loads the level asset
    /// LevelsPath + ActualLevelNum, stores it in currentLevelPrefabRef (and loadedLevels) and
    /// passes it to `onLevelLoaded`. A missing asset, or maxLevels below 1, ends it with an error
    /// line and without the callback.
    ///
    /// Saved counters that name no level would leave the game without one for good, so they
    /// are mended first, with one warning, and the mended values saved: an ActualLevelNum
    /// outside 0 .. maxLevels - 1, or a negative CurrentLevelNum (which then becomes 0), gives
    /// way to DerivedLevelIndex(CurrentLevelNum, maxLevels); an index whose asset is missing
    /// gives way to the same when that names another asset.
    engine::Task LoadCurrentLevelPrefabRefAsync(LevelLoaded onLevelLoaded);
    /// Releases every loaded asset that nothing references any more.
    void DeloadLevelPrefabRef();

  private:
    // ActualLevelNum, or, when the counters name no level, the mended index (see above).
    int MendedLevelIndex() const;
};

}  // namespace gameplay
