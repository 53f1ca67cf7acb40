/*
 * Owns the scene objects and drives their components through waking, frame steps and destruction.
 * Waking puts a component in the run lists, and Tick sweeps those lists in a fixed order: Start,
 * fixed steps, Update, delayed calls and sequences, LateUpdate. Destruction has two phases:
 * Destroy marks a subtree dead at once, while FlushDestroyed later runs the closing callbacks and
 * frees the memory, so raw pointers stay usable within the frame. A requested scene load waits
 * until the end of Tick, when the frame's callbacks are over.
 */
#include "engine/Engine.h"

#include <algorithm>
#include <cassert>

#include "engine/Component.h"
#include "engine/Guard.h"
#include "engine/Log.h"

namespace engine {
namespace {

Engine* currentEngine = nullptr;

// Runs one lifecycle moment of `c`; an exception is logged and ends only that moment. The
// message is built only when something was thrown, so the frame allocates nothing.
template <class F>
void Guarded(const char* moment, Component& c, F&& step) {
    try {
        step();
    } catch (...) {
        Log::Error(std::string(moment) + " of " + c.TypeName() + " on '" + c.gameObject().name() +
                   "': " + DescribeException(std::current_exception()));
    }
}

// Lists a parent before its descendants, so FlushDestroyed runs the parent's closing callbacks
// first.
void CollectSubtree(GameObject& root, std::vector<GameObject*>& out) {
    out.push_back(&root);
    for (Transform* child : root.transform().children()) {
        CollectSubtree(child->gameObject(), out);
    }
}

}  // namespace

// A fixed step of zero or less falls back to 0.02 s; with a step of zero the catch-up loop in Tick
// would never end. The engine current until now is kept in previous_ and restored by the
// destructor, so nested engines must be destroyed in reverse order of creation.
Engine::Engine(const EngineConfig& config)
    : clock_(*config.clock),
      time_(*config.clock),
      random_(config.seed),
      scheduler_(time_),
      fixedDeltaTime_(config.fixedDeltaTime > 0.0f ? config.fixedDeltaTime : 0.02f),
      previous_(currentEngine) {
    currentEngine = this;
    for (std::vector<Component*>* list : RunLists()) {
        list->reserve(256);
    }
}

Engine::~Engine() {
    // Runs while this engine is still the current one, so OnDestroy callbacks can use
    // Engine::Current.
    Shutdown();
    currentEngine = previous_;
}

Engine& Engine::Current() {
    // The assert is gone in builds with NDEBUG; ask HasCurrent first where there may be no engine.
    assert(currentEngine && "no engine exists: create an engine::Engine first");
    return *currentEngine;
}

bool Engine::HasCurrent() {
    return currentEngine != nullptr;
}

// --- Objects ----------------------------------------------------------------------------------

GameObject& Engine::CreateObject(std::string name, Transform* parent) {
    // A child belongs to its parent's scene, which need not be the active one.
    const int scene = parent ? parent->gameObject().sceneHandle() : activeSceneHandle_;
    objects_.push_back(std::make_unique<GameObject>(*this, std::move(name), scene));
    GameObject& o = *objects_.back();
    if (parent) {
        o.transform().SetParent(parent, /*worldPositionStays=*/false);
    }
    return o;
}

void Engine::Destroy(const Ref<GameObject>& object) {
    if (GameObject* o = object.Get()) {
        Destroy(*o);
    }
}

void Engine::Destroy(GameObject& object) {
    if (object.IsDestroyed()) {
        return;
    }
    // Marking first makes a second Destroy of this object return early, so it is queued only once.
    MarkDestroyed(object);
    pendingDestroy_.push_back(&object);
}

void Engine::MarkDestroyed(GameObject& object) {
    // Liveness drops for the whole subtree right away: delegates bound to it turn inert and its
    // sequences and delayed calls stop, though OnDisable and OnDestroy wait for FlushDestroyed.
    object.life_->alive = false;
    for (auto& c : object.components_) {
        c->life_->alive = false;
        scheduler_.StopAll(c.get());
        scheduler_.CancelAllInvokes(c.get());
    }
    for (Transform* child : object.transform().children()) {
        MarkDestroyed(child->gameObject());
    }
}

void Engine::DontDestroyOnLoad(GameObject& object) {
    // The whole tree moves, not just the given object, because ApplySceneLoad tests only the
    // root's scene handle and destroys everything below it.
    GameObject& root = object.transform().root().gameObject();
    std::vector<GameObject*> tree;
    CollectSubtree(root, tree);
    for (GameObject* o : tree) {
        o->sceneHandle_ = kDontDestroyOnLoadScene;
        o->dontDestroyOnLoad_ = true;
    }
}

Ref<GameObject> Engine::Instantiate(const Template& source, Transform* parent) {
    GameObject* root = source.BuildUnwoken(*this, parent);
    if (!root) {
        return {};
    }
    // Waking starts only when the tree is complete, so an Awake can reach its siblings and
    // children. If an Awake destroys the root, the pointer still holds until the flush.
    WakeTree(*root);
    return root->GetRef();
}

Ref<GameObject> Engine::Find(std::string_view name) const {
    // Goes in creation order and returns the first match; inactive objects count too.
    for (const auto& o : objects_) {
        if (!o->IsDestroyed() && o->name() == name) {
            return o->GetRef();
        }
    }
    return {};
}

// --- Lifecycle --------------------------------------------------------------------------------

void Engine::Wake(Component& c) {
    if (c.state_.awoken || c.IsDestroyed()) {
        return;
    }
    // Set before Awake runs, so a nested WakeTree cannot wake the component twice. It joins every
    // run list even when disabled; the sweeps skip it until it is active.
    c.state_.awoken = true;
    for (std::vector<Component*>* list : RunLists()) {
        list->push_back(&c);
    }
    Guarded("Awake", c, [&] { c.Awake(); });
    // Awake may have destroyed, disabled or deactivated the component, so its state is read again.
    if (!c.IsDestroyed() && c.enabled_ && c.owner_->activeInHierarchy()) {
        EnableComponent(c);
    }
}

void Engine::EnableComponent(Component& c) {
    if (!c.state_.enabledCalled && !c.IsDestroyed()) {
        // Changed before the callback: an OnEnable that disables its own component then still gets
        // the matching OnDisable.
        c.state_.enabledCalled = true;
        Guarded("OnEnable", c, [&] { c.OnEnable(); });
    }
}

void Engine::DisableComponent(Component& c) {
    // OnDisable runs only after an OnEnable, so the two stay paired however often this is called.
    if (c.state_.enabledCalled) {
        c.state_.enabledCalled = false;
        Guarded("OnDisable", c, [&] { c.OnDisable(); });
    }
}

void Engine::WakeTree(GameObject& root) {
    // An inactive object is left unwoken with everything below it; OnActivated comes back here
    // once it is switched on.
    if (root.IsDestroyed() || !root.activeInHierarchy()) {
        return;
    }
    // NOTE: a waking component may add components or objects; go by index and copy the list
    // of children before descending.
    for (std::size_t i = 0; i < root.components_.size(); ++i) {
        Component& c = *root.components_[i];
        if (!c.state_.awoken) {
            Wake(c);
        } else if (c.enabled_) {
            EnableComponent(c);
        }
        if (root.IsDestroyed()) {
            return;
        }
    }
    const std::vector<Transform*> children = root.transform().children();
    for (Transform* child : children) {
        if (child->gameObject().activeSelf()) {
            WakeTree(child->gameObject());
        }
    }
}

void Engine::OnActivated(GameObject& object) {
    WakeTree(object);
}

void Engine::OnDeactivated(GameObject& object) {
    for (auto& c : object.components_) {
        DisableComponent(*c);
    }
    const std::vector<Transform*> children = object.transform().children();
    for (Transform* child : children) {
        // A child that is itself switched off was not active in the hierarchy, so its subtree has
        // nothing to disable.
        if (child->gameObject().activeSelf()) {
            OnDeactivated(child->gameObject());
        }
    }
}

void Engine::FlushDestroyed() {
    bool released = false;
    // OnDisable and OnDestroy may destroy further objects. Those land in the emptied
    // pendingDestroy_ and form the next batch, until none are left.
    while (!pendingDestroy_.empty()) {
        std::vector<GameObject*> batch;
        batch.swap(pendingDestroy_);
        std::vector<GameObject*> tree;
        for (GameObject* root : batch) {
            tree.clear();
            CollectSubtree(*root, tree);
            for (GameObject* o : tree) {
                o->pendingRelease_ = true;
                for (std::size_t i = 0; i < o->components_.size(); ++i) {
                    Component& c = *o->components_[i];
                    DisableComponent(c);
                    // A component that never woke gets no OnDestroy. The destroyed flag prevents a
                    // second call when a child and then its parent were destroyed, which puts the
                    // child in two trees.
                    if (c.state_.awoken && !c.state_.destroyed) {
                        c.state_.destroyed = true;
                        Guarded("OnDestroy", c, [&] { c.OnDestroy(); });
                    }
                }
            }
        }
        for (GameObject* root : batch) {
            Transform* parent = root->transform().parent();
            // Only a surviving parent needs its child list corrected. If parent and child both go,
            // the link is left, as both are freed below.
            if (parent && !parent->gameObject().pendingRelease_) {
                root->transform().DetachFromParent();
            }
        }
        released = true;
    }
    if (released) {
        // The lists hold raw pointers and the test reads the component, so they must be pruned
        // before objects_ frees the memory.
        for (std::vector<Component*>* list : RunLists()) {
            std::erase_if(*list, [](Component* c) { return c->IsDestroyed(); });
        }
        std::erase_if(objects_,
                      [](const std::unique_ptr<GameObject>& o) { return o->pendingRelease_; });
    }
}

// --- Scenes -----------------------------------------------------------------------------------

void Engine::LoadScene(const std::string& name) {
    if (std::find(sceneList_.begin(), sceneList_.end(), name) == sceneList_.end()) {
        Log::Error("Scene '" + name +
                   "' couldn't be loaded because it is not in the scene list; add it to the "
                   "list given to Engine::SetSceneList");
        return;
    }
    // Only records the request; Tick applies it at the end of the frame. A later valid request
    // replaces this one, and a rejected one leaves it in place.
    pendingScene_ = name;
}

void Engine::LoadScene(int buildIndex) {
    if (buildIndex < 0 || static_cast<std::size_t>(buildIndex) >= sceneList_.size()) {
        Log::Error("Scene with build index " + std::to_string(buildIndex) +
                   " couldn't be loaded: the scene list holds " +
                   std::to_string(sceneList_.size()) + " scenes");
        return;
    }
    pendingScene_ = buildIndex;
}

void Engine::ApplySceneLoad() {
    // Copied and cleared first, so a LoadScene call made by the new scene's Awake is kept for the
    // next frame.
    const auto request = *pendingScene_;
    pendingScene_.reset();
    int index = -1;
    if (const auto* name = std::get_if<std::string>(&request)) {
        // LoadScene has already found the name, so this relies on the scene list being unchanged
        // since then.
        index = static_cast<int>(std::find(sceneList_.begin(), sceneList_.end(), *name) -
                                 sceneList_.begin());
    } else {
        index = std::get<int>(request);
    }
    const std::string name = sceneList_[static_cast<std::size_t>(index)];

    for (const auto& o : objects_) {
        // Destroying the roots is enough, since Destroy marks their children too. It does not
        // touch objects_, so the loop stays valid.
        if (!o->transform().parent() && o->sceneHandle() != kDontDestroyOnLoadScene) {
            Destroy(*o);
        }
    }
    FlushDestroyed();

    // Set before BuildScene, because CreateObject gives parentless objects the active handle.
    activeSceneHandle_ = nextSceneHandle_++;
    activeSceneIndex_ = index;
    activeSceneName_ = name;
    if (!sceneSource_) {
        Log::Error("Scene '" + name + "' has no source: give the engine a SceneSource");
        return;
    }
    std::vector<GameObject*> roots;
    sceneSource_->BuildScene(*this, name, roots);
    // A scene that failed half-way has removed what it built; release it now.
    FlushDestroyed();
    // Roots wake only after the whole scene is built, so an Awake can find objects under any root.
    for (GameObject* root : roots) {
        WakeTree(*root);
    }
}

// --- Frame ------------------------------------------------------------------------------------

template <class Visit>
void Engine::Sweep(std::vector<Component*>& list, Visit&& visit) {
    // NOTE: components woken during this pass are appended (the list may grow and move: go by
    // index); they are visited from the next pass on. Those kept close up in place, in order.
    const std::size_t count = list.size();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = list[i];
        if (visit(*c)) {
            list[kept++] = c;
        }
    }
    // Removes only the gap left by dropped entries. With four entries, one dropped and one
    // appended during the pass, kept is 3 and count is 4: index 3 is erased and the new entry
    // moves down into it.
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(kept),
               list.begin() + static_cast<std::ptrdiff_t>(count));
}

template <class F>
void Engine::RunMoment(std::vector<Component*>& list, bool LifecycleState::*absent, F&& call) {
    Sweep(list, [absent, &call](Component& c) {
        // The base version of a moment sets its absent flag when called, so the component leaves
        // this list after that first call. A disabled one is skipped but stays.
        if (c.state_.started && !(c.state_.*absent) && c.isActiveAndEnabled()) {
            call(c);
        }
        return !(c.state_.*absent);
    });
}

void Engine::StartPending() {
    Sweep(unstarted_, [](Component& c) {
        // A component that is not active keeps its place and gets Start in the first frame that
        // finds it active.
        if (!c.isActiveAndEnabled()) {
            return true;
        }
        c.state_.started = true;
        Guarded("Start", c, [&c] { c.Start(); });
        return false;
    });
}

void Engine::Tick() {
    time_.BeginFrame();
    for (std::size_t i = 0; i < listeners_.size(); ++i) {
        listeners_[i]->EarlyFrame(*this);
    }
    // Comes before StartPending, so components created by posted callbacks get their Start in this
    // same frame.
    DrainMainThreadQueue();

    StartPending();

    // Turns frame time into whole fixed steps and carries the rest over: with a 0.02 s step, a
    // 0.05 s frame runs two steps and leaves 0.01 s.
    fixedAccumulator_ += time_.deltaTime();
    // A tiny tolerance keeps float rounding from dropping a step at 50 steps per second.
    while (fixedAccumulator_ + 1e-7 >= fixedDeltaTime_) {
        fixedAccumulator_ -= fixedDeltaTime_;
        RunMoment(fixedUpdating_, &LifecycleState::noFixedUpdate,
                  [](Component& c) { Guarded("FixedUpdate", c, [&c] { c.FixedUpdate(); }); });
        for (std::size_t i = 0; i < listeners_.size(); ++i) {
            listeners_[i]->FixedStep(*this, fixedDeltaTime_);
        }
    }
    // The tolerance can let a step run slightly early and leave a tiny negative rest, which is
    // dropped here.
    if (fixedAccumulator_ < 0.0) {
        fixedAccumulator_ = 0.0;
    }

    RunMoment(updating_, &LifecycleState::noUpdate,
              [](Component& c) { Guarded("Update", c, [&c] { c.Update(); }); });
    scheduler_.RunDelayedCalls();
    scheduler_.ResumeSequences();
    RunMoment(lateUpdating_, &LifecycleState::noLateUpdate,
              [](Component& c) { Guarded("LateUpdate", c, [&c] { c.LateUpdate(); }); });
    for (std::size_t i = 0; i < listeners_.size(); ++i) {
        listeners_[i]->LateFrame(*this);
    }

    FlushDestroyed();
    if (!afterRelease_.empty()) {
        // Calls added while these run wait for the next frame.
        afterReleaseScratch_.swap(afterRelease_);
        for (auto& call : afterReleaseScratch_) {
            RunGuarded("After-release callback", call);
        }
        // Clearing keeps the capacity, and the swap reuses both buffers in turn.
        afterReleaseScratch_.clear();
    }
    if (pendingScene_) {
        ApplySceneLoad();
    }
}

void Engine::AfterRelease(std::function<void()> callback) {
    afterRelease_.push_back(std::move(callback));
}

void Engine::PostToMainThread(std::function<void()> callback) {
    // May be called from any thread; the callback runs in the next drain on the main thread.
    std::lock_guard<std::mutex> lock(queueMutex_);
    mainQueue_.push_back(std::move(callback));
}

void Engine::DrainMainThreadQueue() {
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        if (mainQueue_.empty()) {
            return;
        }
        mainQueueScratch_.swap(mainQueue_);
    }
    // Runs without the lock, so a callback may itself post; that call waits for the next frame
    // instead of deadlocking.
    for (auto& callback : mainQueueScratch_) {
        RunGuarded("Main-thread callback", callback);
    }
    mainQueueScratch_.clear();
}

void Engine::SetApplicationPaused(bool paused) {
    // Components woken by these callbacks are appended past count and are not told of this change.
    const std::size_t count = running_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = running_[i];
        if (c->isActiveAndEnabled()) {
            Guarded("OnApplicationPause", *c, [c, paused] { c->OnApplicationPause(paused); });
        }
    }
    for (std::size_t i = 0; i < listeners_.size(); ++i) {
        FrameListener* listener = listeners_[i];
        RunGuarded("Pause listener",
                   [this, listener, paused] { listener->ApplicationPaused(*this, paused); });
    }
}

void Engine::AddFrameListener(FrameListener* listener) {
    // A listener is called once per moment, in order of registration, even if added twice. Only
    // the pointer is kept, so remove it before the listener dies.
    if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) {
        listeners_.push_back(listener);
    }
}

void Engine::RemoveFrameListener(FrameListener* listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void Engine::Shutdown() {
    // An explicit call followed by the destructor does the work once.
    if (shutDown_) {
        return;
    }
    shutDown_ = true;
    for (const auto& o : objects_) {
        if (!o->transform().parent()) {
            Destroy(*o);
        }
    }
    FlushDestroyed();
    // Drops objects that OnDestroy callbacks created during the flush; they go without lifecycle
    // calls.
    objects_.clear();
    for (std::vector<Component*>* list : RunLists()) {
        list->clear();
    }
}

}  // namespace engine
