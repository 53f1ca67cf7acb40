#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/Clock.h"
#include "engine/FrameListener.h"
#include "engine/GameObject.h"
#include "engine/Lifecycle.h"
#include "engine/Random.h"
#include "engine/Scheduler.h"
#include "engine/Services.h"
#include "engine/Template.h"
#include "engine/Time.h"
#include "engine/TypeRegistry.h"

namespace engine {

/// Builds the objects of a scene by name; supplied by the asset layer.
class SceneSource {
  public:
    virtual ~SceneSource() = default;
    /// Creates the scene's objects (not yet woken) in the engine's active scene; returns false,
    /// after logging why, when the scene cannot be built.
    virtual bool BuildScene(Engine& engine, const std::string& name,
                            std::vector<GameObject*>& roots) = 0;
};

struct EngineConfig {
    /// The clock source; required, outlives the engine.
    const ClockSource* clock = nullptr;
    std::uint64_t seed = 1;
    /// Seconds of game time per physics step.
    float fixedDeltaTime = 1.0f / 50.0f;
};

/// The runtime a game engine gives: scene objects and components with their lifecycle, scenes,
/// the frame loop, time, timed sequences, delayed calls, random numbers and the platform
/// services. One engine is current per process at a time (Engine::Current), which the system's
/// static operations use.
class Engine {
  public:
    explicit Engine(const EngineConfig& config);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    /// The engine of this process; asserts that one exists.
    static Engine& Current();
    static bool HasCurrent();

    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Random& random() { return random_; }
    Scheduler& scheduler() { return scheduler_; }
    Services& services() { return services_; }
    TypeRegistry& types() { return types_; }
    float fixedDeltaTime() const { return fixedDeltaTime_; }

    // --- Objects ------------------------------------------------------------------------------

    /// A new, empty, active object in the active scene (under `parent` when given).
    GameObject& CreateObject(std::string name, Transform* parent = nullptr);
    /// Destroys the object with everything under it. Handles read as none at once; OnDisable and
    /// OnDestroy run at the end of the frame, when the memory is released.
    void Destroy(GameObject& object);
    void Destroy(const Ref<GameObject>& object);
    /// Keeps the object's root alive across scene loads.
    void DontDestroyOnLoad(GameObject& object);
    /// A woken copy of the template (see Template::BuildUnwoken); none when it cannot be built.
    Ref<GameObject> Instantiate(const Template& source, Transform* parent = nullptr);
    /// Wakes a tree built unwoken: Awake and OnEnable, parents before children.
    void WakeTree(GameObject& root);

    /// The first T on an active object of the loaded scenes (surviving objects included).
    template <class T>
    Ref<T> FindObjectOfType() const {
        for (const auto& o : objects_) {
            if (!o->IsDestroyed() && o->activeInHierarchy()) {
                if (Ref<T> found = o->GetComponent<T>()) {
                    return found;
                }
            }
        }
        return {};
    }
    /// Calls `visit(GameObject&)` for every live object of the loaded scenes (surviving objects
    /// included), in creation order. `visit` must not create objects; destroying is fine.
    template <class F>
    void ForEachObject(F&& visit) const {
        for (const auto& o : objects_) {
            if (!o->IsDestroyed()) {
                visit(*o);
            }
        }
    }
    /// The first live object named `name`, or none.
    Ref<GameObject> Find(std::string_view name) const;
    std::size_t ObjectCount() const { return objects_.size(); }

    // --- Scenes -------------------------------------------------------------------------------

    void SetSceneList(std::vector<std::string> names) { sceneList_ = std::move(names); }
    const std::vector<std::string>& sceneList() const { return sceneList_; }
    void SetSceneSource(SceneSource* source) { sceneSource_ = source; }
    /// Replaces the loaded scenes (all but the objects that survive scene loads) at the end of
    /// the frame. An unknown scene is logged and changes nothing.
    void LoadScene(const std::string& name);
    void LoadScene(int buildIndex);
    /// Index of the active scene in the scene list; -1 before any load.
    int activeSceneIndex() const { return activeSceneIndex_; }
    const std::string& activeSceneName() const { return activeSceneName_; }

    // --- Frame --------------------------------------------------------------------------------

    /// Runs one frame (the order is in Lifecycle.h).
    void Tick();
    /// Runs `callback` on the main thread at the next frame; safe from any thread.
    void PostToMainThread(std::function<void()> callback);
    /// Runs `callback` at the end of the current frame (or of the next one, between frames),
    /// right after the objects destroyed by then have been released. Main thread only.
    void AfterRelease(std::function<void()> callback);
    /// The app went to the background (true) or came back (false).
    void SetApplicationPaused(bool paused);
    void AddFrameListener(FrameListener* listener);
    void RemoveFrameListener(FrameListener* listener);
    /// Destroys every object now (OnDisable, OnDestroy); the engine's destructor does the same.
    void Shutdown();

  private:
    friend class GameObject;
    friend class Component;

    void Wake(Component& c);
    void OnActivated(GameObject& object);
    void OnDeactivated(GameObject& object);
    void EnableComponent(Component& c);
    void DisableComponent(Component& c);
    void MarkDestroyed(GameObject& object);
    void FlushDestroyed();
    void ApplySceneLoad();
    void DrainMainThreadQueue();
    /// Calls `visit` for each component of `list` and keeps, in order, those it returns true
    /// for.
    template <class Visit>
    void Sweep(std::vector<Component*>& list, Visit&& visit);
    /// Calls `call` for each started, active and enabled component of `list` that has the
    /// moment; drops from the list those found not to have it.
    template <class F>
    void RunMoment(std::vector<Component*>& list, bool LifecycleState::*absent, F&& call);
    void StartPending();
    /// running_ and its parts.
    std::array<std::vector<Component*>*, 5> RunLists() {
        return {&running_, &unstarted_, &fixedUpdating_, &updating_, &lateUpdating_};
    }

    const ClockSource& clock_;
    Time time_;
    Random random_;
    Scheduler scheduler_;
    Services services_;
    TypeRegistry types_;
    float fixedDeltaTime_;
    double fixedAccumulator_ = 0.0;

    std::vector<std::unique_ptr<GameObject>> objects_;
    /// Every woken component, in waking order; destroyed ones are removed at the end of frame.
    std::vector<Component*> running_;
    // Parts of running_, in the same order, so that a frame visits only the components that
    // have something to do in each pass: those not started yet, and those that may have each
    // per-frame moment (a component leaves a moment's list once it turns out not to override
    // that moment).
    std::vector<Component*> unstarted_;
    std::vector<Component*> fixedUpdating_;
    std::vector<Component*> updating_;
    std::vector<Component*> lateUpdating_;
    std::vector<GameObject*> pendingDestroy_;
    std::vector<FrameListener*> listeners_;

    std::vector<std::string> sceneList_;
    SceneSource* sceneSource_ = nullptr;
    std::optional<std::variant<std::string, int>> pendingScene_;
    int activeSceneHandle_ = 1;
    int nextSceneHandle_ = 2;
    int activeSceneIndex_ = -1;
    std::string activeSceneName_;

    std::mutex queueMutex_;
    std::vector<std::function<void()>> mainQueue_;
    std::vector<std::function<void()>> mainQueueScratch_;
    std::vector<std::function<void()>> afterRelease_;
    /// The after-release calls being run; kept so that a steady frame reuses its storage.
    std::vector<std::function<void()>> afterReleaseScratch_;
    bool shutDown_ = false;
    Engine* previous_ = nullptr;
};

/// The handle meaning "the objects that survive scene loads".
inline constexpr int kDontDestroyOnLoadScene = -1;

}  // namespace engine
