#pragma once

// The lifecycle moments of a component and the order in which the engine calls them. The system
// relies on this order; the engine tests pin it.
//
// For one component:
//   1. Awake()        "created": once, when the component is added to an object that is active in
//                     the hierarchy, or, for an object created inactive, when it first becomes
//                     active. For objects built from a scene or template, after every field of
//                     the whole tree has been set, in tree order (parents before children).
//   2. OnEnable()     right after Awake when the component is enabled, and again every time it
//                     becomes active and enabled later (object activated, component enabled).
//   3. Start()        once, before the component's first Update: at the start of the first frame
//                     that begins while it is active and enabled. A component created during a
//                     frame starts in the next one.
//   4. FixedUpdate()  every fixed physics step, then Update() every frame, then LateUpdate().
//   5. OnApplicationPause(bool)  when the app is paused (true) or resumed (false), for every
//                     active and enabled component; the frame listeners hear of it after them.
//   6. OnDisable()    when the component stops being active and enabled (object deactivated,
//                     component disabled), and before OnDestroy if it was enabled.
//   7. OnDestroy()    once, at the end of the frame in which its object was destroyed, if it was
//                     ever awoken. Its handles read as none from the moment of destruction.
//
// One frame, in order:
//   a. time is sampled from the clock source (Time::BeginFrame);
//   b. early frame listeners run (pointer input is sampled here);
//   c. callbacks posted to the main thread (SDK notifications) run;
//   d. Start() of every component pending it;
//   e. fixed steps: FixedUpdate() of every component, then the physics step, as many times as
//      the scaled frame time holds fixed steps;
//   f. Update() of every component;
//   g. delayed calls that are due, then timed sequences whose wait is over;
//   h. LateUpdate() of every component, then late frame listeners (rendering data);
//   i. end of frame: destroyed objects are released (OnDisable, OnDestroy), callbacks waiting
//      for that release run (Engine::AfterRelease), then a requested scene load replaces the
//      loaded scenes.
// An exception escaping any of these steps is logged at error level and ends only that step.

namespace engine {

/// Where a component is in its lifecycle; kept by the engine.
struct LifecycleState {
    bool awoken = false;
    bool enabledCalled = false;  // OnEnable ran and OnDisable has not run since
    bool started = false;
    bool destroyed = false;
    // Set when the component turns out not to override a per-frame moment.
    bool noFixedUpdate = false;
    bool noUpdate = false;
    bool noLateUpdate = false;
};

}  // namespace engine
