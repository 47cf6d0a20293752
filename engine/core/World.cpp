/*
 * Owns the game objects, runs their components' hooks frame by frame, and loads scenes. Additions
 * and destructions made during a frame are only queued or marked; Flush, called between the stages
 * of Tick, moves new components into the lists that get walked and frees what was marked, so
 * pointers held during a walk stay valid. Building from JSON is bracketed by BeginBuild and
 * EndBuild, and hooks of the new objects wait until the outermost build ends. Activate then
 * decides who gets Awake, OnEnable and OnDisable, while RunStarts gives Start before a component's
 * first update. A requested scene load waits for the end of a Tick, where the old scene is cleared
 * and the new one built.
 */
#include "engine/core/World.h"

#include "engine/core/PrefsSystem.h"
#include "engine/platform/Log.h"
#include "engine/scene/Assets.h"
#include "engine/scene/SceneIO.h"
#include "engine/scene/Template.h"

#include <algorithm>
#include <thread>

namespace engine {


// Entries are held by unique_ptr, so a reference to one survives growth of the list it is in.
// Stopping sets the flag only; RunRoutines or Flush takes the entry out.
struct World::RoutineEntry {
    CoroutineId id;
    Ref<Component> owner;
    const Component* ownerKey;  // identity for StopRoutines, valid while owner lives
    Routine routine;
    bool stopped = false;
};

// A queued call. The due time is in game time, so it does not come nearer while the world is held
// or the time scale is 0.
struct World::InvokeEntry {
    Ref<Component> owner;
    const Component* ownerKey;
    std::string name;
    std::function<void()> call;
    double due;
    float rate;  // < 0: once
    bool cancelled = false;
};

// One of the two refs is set and the other left empty, depending on which Destroy queued it.
struct World::DelayedDestroy {
    Ref<GameObject> object;
    Ref<Component> component;
    double due;
};

struct World::PendingLoad {
    Assets::SceneRef scene;
    std::shared_ptr<AsyncOperation> op;  // null for a plain load
    // Filled only for an async load. A future from std::async waits for its task when dropped, so
    // replacing the request can block until the old file has been read.
    std::future<std::optional<Json>> parsed;
    std::string error;
};

World::World() : settings_(std::make_unique<Json>(Json::object())) {
    AddSystem(std::make_unique<PrefsSystem>());
}

// Objects go through the normal Flush, so OnDisable and OnDestroy still run while the systems and
// lists they may use exist.
World::~World() {
    for (auto& o : objects_)
        if (o->IsAlive()) MarkDestroyed(*o);
    Flush();
    routines_.clear();
    addedRoutines_.clear();
}

Json& World::SceneSettings() { return *settings_; }
const Json& World::SceneSettings() const { return *settings_; }

// ---------------------------------------------------------------- objects

std::uint32_t World::ReserveId(std::uint32_t wanted) {
    // A wanted id of 0 means no preference, and one held by a living object is refused; both get
    // the next fresh id. Taking a wanted id moves the counter past it: with nextId_ at 5, wanting
    // 12 returns 12 and the next fresh id is 13.
    if (wanted != 0 && !FindById(wanted)) {
        nextId_ = std::max(nextId_, wanted + 1);
        return wanted;
    }
    return nextId_++;
}

void World::GiveId(GameObject& object, std::uint32_t wanted) {
    // Indexing first puts the object's present id into byId_, where the next line can remove it.
    // The pointer check there keeps the entry of another object that has the same id.
    IndexPendingIds();
    if (auto it = byId_.find(object.id_); it != byId_.end() && it->second == &object) byId_.erase(it);
    object.id_ = 0;  // so that it does not find itself holding the id
    object.id_ = ReserveId(wanted);
    byId_[object.id_] = &object;
}

GameObject* World::CreateObject(std::string name, Transform* parent) {
    auto object = std::make_unique<GameObject>(*this, nextId_++, std::move(name));
    GameObject* raw = object.get();
    objects_.push_back(std::move(object));
    unindexed_.push_back(raw);
    ++structureVersion_;
    if (parent) {
        // Linked by hand because a new object has no place in the world to keep.
        raw->transform_.parent_ = parent;
        parent->children_.push_back(&raw->transform_);
    }
    if (building_ > 0) {
        // Only the topmost objects of a build are recorded as roots; Activate reaches the others
        // through their parents. A root may still hang under a parent that existed before the
        // build.
        if (!parent || !parent->GetGameObject().inBuild_) builtRoots_.push_back(raw);
        raw->inBuild_ = true;
        built_.push_back(raw);
    } else {
        Activate(*raw, parent ? parent->GetGameObject().ActiveInHierarchy() : true);
    }
    return raw;
}

GameObject* World::Instantiate(const Template& t, Transform* parent) {
    if (!t.Valid()) {
        Log::Error("Instantiate: the template is missing");
        return nullptr;
    }
    BeginBuild();
    auto result = SceneIO::Build(*this, Json::array({t.Object()}), parent, "template " + t.Name(), SceneIO::IdMode::Template);
    EndBuild();
    return result.roots.empty() ? nullptr : result.roots.front();
}

GameObject* World::Instantiate(const Template& t, const Vec3& position, const Quat& rotation, Transform* parent) {
    if (!t.Valid()) {
        Log::Error("Instantiate: the template is missing");
        return nullptr;
    }
    BeginBuild();
    auto result = SceneIO::Build(*this, Json::array({t.Object()}), parent, "template " + t.Name(), SceneIO::IdMode::Template);
    // Placed before EndBuild, so Awake and OnEnable already see the final position and rotation.
    if (!result.roots.empty()) result.roots.front()->GetTransform().SetPositionAndRotation(position, rotation);
    EndBuild();
    return result.roots.empty() ? nullptr : result.roots.front();
}

// Copies by writing the original out as JSON and building from that, so the copy holds what
// DumpObject writes. The suffix adds up: a copy of "Crate(Clone)" is named "Crate(Clone)(Clone)".
GameObject* World::Instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                               Transform* parent) {
    if (!original.IsAlive()) {
        Log::Error("Instantiate: the original object has been destroyed");
        return nullptr;
    }
    Json copy = SceneIO::DumpObject(original);
    // The object's own flag, not its state in the hierarchy: a copy of an active object under an
    // inactive parent is active if placed elsewhere.
    copy["active"] = original.ActiveSelf();
    BeginBuild();
    auto result = SceneIO::Build(*this, Json::array({copy}), parent, "copy of " + original.Name(), SceneIO::IdMode::Clone);
    GameObject* root = result.roots.empty() ? nullptr : result.roots.front();
    if (root) {
        root->SetName(original.Name() + "(Clone)");
        root->GetTransform().SetPositionAndRotation(position, rotation);
    }
    EndBuild();
    return root;
}

// Builds nest. Each BeginBuild needs its EndBuild, or later objects are never activated.
void World::BeginBuild() { ++building_; }

void World::EndBuild() {
    if (--building_ > 0) return;
    std::vector<GameObject*> roots;
    // Taken out before any hook runs, since a hook may instantiate something and so fill and empty
    // these lists again.
    roots.swap(builtRoots_);
    for (GameObject* o : built_) o->inBuild_ = false;
    built_.clear();
    for (GameObject* o : roots) {
        if (!o->IsAlive()) continue;
        // The parent is looked up per root, just before use, because hooks of an earlier root may
        // have moved or deactivated it.
        Transform* parent = o->transform_.Parent();
        Activate(*o, parent ? parent->GetGameObject().ActiveInHierarchy() : true);
    }
}

// Marks the object, its components and everything under it as dead, but frees nothing: memory and
// hooks are left to Flush. The IsAlive checks keep each object and component from being queued
// twice.
void World::MarkDestroyed(GameObject& o) {
    if (!o.IsAlive()) return;
    o.MarkDestroyed();
    dyingObjects_.push_back(&o);
    for (auto& c : o.components_)
        if (c->IsAlive()) {
            c->MarkDestroyed();
            dying_.push_back(c.get());
        }
    for (Transform* child : o.transform_.children_) MarkDestroyed(child->GetGameObject());
    destroyedPending_ = true;
    ++structureVersion_;
}

// With a delay the object lives on until RunDelayedDestroys finds the time reached; otherwise it
// counts as dead on return, though its OnDestroy hooks run only in the next Flush.
void World::Destroy(GameObject* object, float delay) {
    if (!object || !object->IsAlive()) return;
    if (delay > 0) {
        delayedDestroys_.push_back({Ref<GameObject>(object), {}, time_.gameTime + delay});
        return;
    }
    MarkDestroyed(*object);
}

// Takes away this component alone; its owner and the owner's other components stay.
void World::Destroy(Component* component, float delay) {
    if (!component || !component->IsAlive()) return;
    if (delay > 0) {
        delayedDestroys_.push_back({{}, Ref<Component>(component), time_.gameTime + delay});
        return;
    }
    component->MarkDestroyed();
    dying_.push_back(component);
    destroyedPending_ = true;
    ++structureVersion_;
}

void World::DontDestroyOnLoad(GameObject* object) {
    if (!object || !object->IsAlive()) return;
    GameObject& root = object->transform_.Root().GetGameObject();
    if (&root != object) Log::Warning("DontDestroyOnLoad on '{}' keeps its whole hierarchy from '{}'", object->Name(), root.Name());
    // The flag goes on the root because ClearScene looks only there. An object later moved under a
    // root without the flag is cleared with the scene.
    root.kept_ = true;
}

// ---------------------------------------------------------------- finding

GameObject* World::FindWithTag(std::string_view tag) const {
    // Objects are searched in order of creation, so the oldest match wins. Inactive objects are
    // not found.
    for (auto& o : objects_)
        if (o->IsAlive() && o->ActiveInHierarchy() && o->CompareTag(tag)) return o.get();
    return nullptr;
}

std::vector<GameObject*> World::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (o->IsAlive() && o->ActiveInHierarchy() && o->CompareTag(tag)) out.push_back(o.get());
    return out;
}

GameObject* World::Find(std::string_view name) const {
    for (auto& o : objects_)
        if (o->IsAlive() && o->ActiveInHierarchy() && o->Name() == name) return o.get();
    return nullptr;
}

// New objects enter byId_ at the first lookup rather than at creation. Those destroyed in the
// meantime are dropped from the queue without being indexed.
void World::IndexPendingIds() const {
    // An object whose id is 0 is about to be given its file's id: it waits for the next call.
    std::erase_if(unindexed_, [this](GameObject* o) {
        if (o->Id() == 0) return false;
        if (o->IsAlive()) byId_[o->Id()] = o;
        return true;
    });
}

GameObject* World::FindById(std::uint32_t id) const {
    IndexPendingIds();
    auto it = byId_.find(id);
    if (it == byId_.end()) return nullptr;
    GameObject* o = it->second;
    // The entry can belong to an object that is marked dead but not yet flushed; that counts as
    // not found.
    return o->IsAlive() && o->Id() == id ? o : nullptr;
}

// ---------------------------------------------------------------- activation

void World::OnAttached(Component& c) {
    // Queued rather than put straight into the hook lists, which may be in the middle of a walk.
    added_.push_back(&c);
    ++structureVersion_;
    if (building_ == 0 && c.owner_->activeInHierarchy_) {
        c.awoken_ = true;
        c.Awake();
        // Checked anew after Awake, which may have destroyed or disabled the component,
        // deactivated its owner, or already caused OnEnable.
        if (c.IsAlive() && c.enabled_ && c.owner_->activeInHierarchy_ && !c.enabledCalled_) {
            c.enabledCalled_ = true;
            c.OnEnable();
        }
    }
}

void World::OnActiveChanged(GameObject& o) {
    ++structureVersion_;
    // An object that is already active goes on, so one switched off during a build gets its
    // OnDisable right away.
    if (building_ > 0 && !o.activeInHierarchy_) return;  // woken when the build ends
    Transform* parent = o.transform_.Parent();
    Activate(o, parent ? parent->GetGameObject().ActiveInHierarchy() : true);
}

// Keeps OnEnable and OnDisable in pairs through enabledCalled_. On an inactive object no hook
// runs; Activate reads enabled_ when the object becomes active.
void World::OnEnabledChanged(Component& c) {
    ++structureVersion_;
    if (!c.IsAlive() || !c.owner_->activeInHierarchy_) return;
    if (c.enabled_ && !c.enabledCalled_) {
        // Set before the hook, so that a hook which disables its own component gets the matching
        // OnDisable.
        c.enabledCalled_ = true;
        c.OnEnable();
    } else if (!c.enabled_ && c.enabledCalled_) {
        c.enabledCalled_ = false;
        c.OnDisable();
    }
}

// Brings the object's (and its children's) active-in-hierarchy state up to date and runs
// the hooks of every change: parents before children, components in the order added.
void World::Activate(GameObject& o, bool parentActive) {
    if (!o.IsAlive()) return;
    bool now = parentActive && o.activeSelf_;
    // Without a change this object's hooks are skipped, but its children are still visited below,
    // since one of them may be out of date.
    if (now != o.activeInHierarchy_) {
        o.activeInHierarchy_ = now;
        // Index loops: a hook may add components to this object.
        for (std::size_t i = 0; i < o.components_.size(); ++i) {
            Component& c = *o.components_[i];
            if (!c.IsAlive()) continue;
            if (now) {
                if (!c.awoken_) {
                    c.awoken_ = true;
                    c.Awake();
                }
                if (c.IsAlive() && c.enabled_ && o.activeInHierarchy_ && !c.enabledCalled_) {
                    c.enabledCalled_ = true;
                    c.OnEnable();
                }
            } else {
                if (c.enabledCalled_) {
                    c.enabledCalled_ = false;
                    c.OnDisable();
                }
                // Deactivation ends routines for good; they do not resume when the object is
                // active again. Calls queued with AddInvoke are not cancelled here.
                StopRoutines(c);
            }
            if (o.activeInHierarchy_ != now) return;  // a hook flipped it again; that call did the rest
        }
    }
    // A copy, because hooks may add or reparent children. The state passed down is read afresh for
    // each child, so if one child's hook deactivates this object, the next child gets the new
    // state.
    std::vector<Transform*> children = o.transform_.children_;
    for (Transform* child : children) Activate(child->GetGameObject(), o.activeInHierarchy_);
}

// ---------------------------------------------------------------- routines and calls

CoroutineId World::StartRoutine(Component& owner, Routine routine) {
    // An id of 0 tells the caller that nothing was started.
    if (!routine.Valid()) return 0;
    if (!owner.IsAlive() || !owner.owner_->ActiveInHierarchy()) {
        Log::Warning("Timed sequence not started: '{}' is inactive", owner.Name());
        return 0;
    }
    auto entry = std::make_unique<RoutineEntry>(
        RoutineEntry{nextRoutineId_++, Ref<Component>(&owner), &owner, std::move(routine)});
    CoroutineId id = entry->id;
    RoutineEntry* raw = entry.get();
    // Listed before Start runs, so a stop requested from inside the routine's first part finds the
    // entry.
    addedRoutines_.push_back(std::move(entry));
    raw->routine.Start(time_);
    return id;
}

// Searches both lists, since a routine may be stopped before it has joined the main one. An id
// that is not found is ignored.
void World::StopRoutine(CoroutineId id) {
    for (auto* list : {&routines_, &addedRoutines_})
        for (auto& r : *list)
            if (r->id == id) r->stopped = true;
}

void World::StopRoutines(const Component& owner) {
    for (auto* list : {&routines_, &addedRoutines_})
        for (auto& r : *list)
            if (r->ownerKey == &owner) r->stopped = true;
}

void World::RunRoutines() {
    // Routines started before this point join now (their waits keep them from resuming
    // in the frame that started them); those started while this runs join next frame.
    for (auto& r : addedRoutines_)
        if (!r->stopped && !r->routine.Done()) routines_.push_back(std::move(r));
    addedRoutines_.clear();
    for (std::size_t i = 0; i < routines_.size(); ++i) {
        RoutineEntry& r = *routines_[i];
        if (r.stopped) continue;
        Component* owner = r.owner.Get();
        // Catches owners that were destroyed or deactivated since the last run.
        if (!owner || !owner->owner_->ActiveInHierarchy()) {
            r.stopped = true;
            continue;
        }
        if (r.routine.Step()) r.stopped = true;
    }
    std::erase_if(routines_, [](const auto& r) { return r->stopped; });
    // Moved only after the loop. A routine started in Update of frame 10 is first stepped in frame
    // 10, but one started by another routine's step has to wait for the next run.
    for (auto& r : addedRoutines_)
        if (!r->stopped && !r->routine.Done()) routines_.push_back(std::move(r));
    addedRoutines_.clear();
}

void World::AddInvoke(Component& owner, const std::string& name, std::function<void()> call, float delay,
                      float rate) {
    if (!owner.IsAlive()) return;
    // A negative delay counts as 0. The entry waits in addedInvokes_, so a call queued from within
    // a running call is not made before the next RunInvokes.
    addedInvokes_.push_back({Ref<Component>(&owner), &owner, name, std::move(call),
                             time_.gameTime + std::max(0.0f, delay), rate});
}

// A null name cancels every call of the owner. Entries are only flagged, so this can be used from
// inside a call that RunInvokes is making.
void World::CancelInvokes(const Component& owner, const std::string* name) {
    for (auto* list : {&invokes_, &addedInvokes_})
        for (auto& e : *list)
            if (e.ownerKey == &owner && (!name || e.name == *name)) e.cancelled = true;
}

bool World::HasInvoke(const Component& owner, const std::string* name) const {
    for (auto* list : {&invokes_, &addedInvokes_})
        for (auto& e : *list)
            if (!e.cancelled && e.ownerKey == &owner && (!name || e.name == *name)) return true;
    return false;
}

void World::RunInvokes() {
    for (auto& e : addedInvokes_) invokes_.push_back(std::move(e));
    addedInvokes_.clear();
    // Index loop: a call may add (to addedInvokes_) or cancel entries.
    for (std::size_t i = 0; i < invokes_.size(); ++i) {
        if (invokes_[i].cancelled) continue;
        if (!invokes_[i].owner) {
            invokes_[i].cancelled = true;
            continue;
        }
        if (time_.gameTime < invokes_[i].due) continue;
        // Settled before the call, so HasInvoke no longer reports a one-time entry from within it.
        // A repeating entry is called at most once per run and catches up over frames: due at 2.0
        // with rate 0.5, at game time 3.2 it is called once and becomes due at 2.5, then 3.0 and
        // 3.5 in the next two runs.
        if (invokes_[i].rate < 0) invokes_[i].cancelled = true;
        else invokes_[i].due += invokes_[i].rate;
        auto call = invokes_[i].call;  // the entry may move if the call adds invokes
        call();
    }
    std::erase_if(invokes_, [](const InvokeEntry& e) { return e.cancelled; });
}

void World::RunDelayedDestroys() {
    if (delayedDestroys_.empty()) return;
    auto due = [this](const DelayedDestroy& d) { return time_.gameTime >= d.due; };
    std::vector<DelayedDestroy> now;
    for (auto& d : delayedDestroys_)
        if (due(d)) now.push_back(d);
    // Entries leave the queue before they are acted on, so each is handled once.
    std::erase_if(delayedDestroys_, due);
    for (auto& d : now) {
        // Destroy without a delay only marks; the Flush that follows in Tick does the removal.
        if (GameObject* o = d.object.Get()) Destroy(o);
        if (Component* c = d.component.Get()) Destroy(c);
    }
}

// ---------------------------------------------------------------- the frame

template <class F>
void World::Walk(HookList list, std::uint8_t absentFlag, F&& f) {
    std::vector<Component*>& walked = hooked_[list];
    bool absent = false;
    // Index loop: nothing joins this list during the walk (additions wait in added_).
    for (std::size_t i = 0; i < walked.size(); ++i) {
        Component* c = walked[i];
        if (!c->IsAlive() || !c->started_ || !c->enabled_ || !c->owner_->activeInHierarchy_) continue;
        f(*c);
        absent = absent || (c->absentHooks_ & absentFlag);
    }
    // Erased after the loop, because erasing inside it would shift the indexes. Dead components
    // are left for Flush.
    if (absent) std::erase_if(walked, [absentFlag](Component* c) { return c->IsAlive() && (c->absentHooks_ & absentFlag); });
    Flush();
}

void World::RunStarts() {
    if (unstarted_.empty()) return;
    std::vector<Component*> waiting;
    // Swapped out first, as Start may lead to a Flush that appends to unstarted_.
    waiting.swap(unstarted_);
    std::vector<Component*> later;
    for (Component* c : waiting) {
        if (!c->IsAlive()) continue;
        if (c->enabled_ && c->owner_->activeInHierarchy_) {
            // Walk skips components without this flag, so no update hook comes before Start.
            c->started_ = true;
            c->Start();
        } else {
            // Disabled or inactive components are kept and tried again at each RunStarts.
            later.push_back(c);
        }
    }
    // Components added while starting are already in unstarted_ (through Flush) or added_.
    unstarted_.insert(unstarted_.begin(), later.begin(), later.end());
    Flush();
}

// Applies everything queued since the last call: additions first, then the hooks of dying
// components, then the removal from lists, and last the freeing. That order matters because the
// lists hold raw pointers.
void World::Flush() {
    if (!added_.empty()) {
        components_.insert(components_.end(), added_.begin(), added_.end());
        unstarted_.insert(unstarted_.end(), added_.begin(), added_.end());
        for (auto& list : hooked_) list.insert(list.end(), added_.begin(), added_.end());
        added_.clear();
    }
    if (!destroyedPending_) return;
    std::vector<GameObject*> owners;  // of every component that goes
    while (destroyedPending_) {
        destroyedPending_ = false;
        // Hooks first, while everything still exists; they may destroy more (hence the loop).
        std::vector<Component*> dying;
        dying.swap(dying_);
        for (Component* c : dying) {
            // Guards against running the closing hooks twice for one component.
            if (c->removed_) continue;
            c->removed_ = true;
            owners.push_back(c->owner_);
            // Closing hooks mirror the opening ones: OnDisable only after an OnEnable, OnDestroy
            // only after an Awake.
            if (c->enabledCalled_) {
                c->enabledCalled_ = false;
                c->OnDisable();
            }
            if (c->awoken_) c->OnDestroy();
            StopRoutines(*c);
            CancelInvokes(*c, nullptr);
            for (auto& s : systems_) s->ComponentRemoved(*c);
        }
    }
    auto dead = [](Component* c) { return !c->IsAlive(); };
    // Every list of raw component pointers is swept before the owners' components_ below, which is
    // where the components are freed.
    std::erase_if(components_, dead);
    std::erase_if(unstarted_, dead);
    std::erase_if(added_, dead);
    for (auto& list : hooked_) std::erase_if(list, dead);
    std::erase_if(routines_, [](const auto& r) { return !r->owner; });
    std::erase_if(addedRoutines_, [](const auto& r) { return !r->owner; });
    // Sorted and made unique so that an owner losing several components is swept once.
    std::sort(owners.begin(), owners.end());
    owners.erase(std::unique(owners.begin(), owners.end()), owners.end());
    for (GameObject* o : owners) std::erase_if(o->components_, [](const auto& c) { return !c->IsAlive(); });
    // Nothing more to do when only components were destroyed.
    if (dyingObjects_.empty()) return;
    std::vector<GameObject*> gone;
    gone.swap(dyingObjects_);
    for (GameObject* o : gone) {
        // Links are cut in both directions before any object is freed, so no transform is left
        // pointing at a freed one.
        o->transform_.DetachFromParent();
        for (Transform* child : o->transform_.children_) child->parent_ = nullptr;
        o->transform_.children_.clear();
        if (auto it = byId_.find(o->Id()); it != byId_.end() && it->second == o) byId_.erase(it);
    }
    std::erase_if(unindexed_, [](GameObject* o) { return !o->IsAlive(); });
    // The objects themselves go last; everything above still reads them.
    std::erase_if(objects_, [](const auto& o) { return !o->IsAlive(); });
}

// Advances the world by one frame. Changes made in one stage are flushed before the next, so an
// object destroyed in Update gets no LateUpdate.
void World::Tick(float unscaledDt) {
    if (unscaledDt < 0) unscaledDt = 0;
    ++time_.frameCount;
    time_.unscaledDeltaTime = unscaledDt;
    time_.realTime += unscaledDt;
    // While held, real time and the frame count go on but game time stands still, and no update
    // hooks, routines or queued calls run. Systems still get their frame calls, and a pending
    // scene can still load.
    if (held_) {
        time_.deltaTime = 0;
        for (auto& s : systems_) s->BeginFrame(unscaledDt);
        Flush();
        for (auto& s : systems_) s->EndFrame(unscaledDt);
        FinishPendingLoad();
        return;
    }
    // The frame is capped before it is scaled: with maximumDeltaTime 0.1 and timeScale 0.5, a
    // frame of 0.4 s moves game time by 0.05 s.
    const float scaled = std::min(unscaledDt, time_.maximumDeltaTime) * time_.timeScale;
    time_.gameTime += scaled;

    for (auto& s : systems_) s->BeginFrame(unscaledDt);
    Flush();
    RunStarts();

    // Physics steps of fixed game time; none while the time scale is 0.
    fixedAccumulator_ += scaled;
    const float fixedDt = time_.fixedDeltaTime;
    // What is left over carries into the next frame: 0.05 s gathered with a step of 0.02 gives two
    // steps and leaves 0.01. The small tolerance keeps rounding from delaying a step that is just
    // due, and the test for a positive step prevents an endless loop.
    while (fixedDt > 0 && fixedAccumulator_ + 1e-9 >= fixedDt) {
        fixedAccumulator_ -= fixedDt;
        time_.fixedTime += fixedDt;
        // Hooks read the step length as deltaTime during fixed steps; the frame's own value is put
        // back before Update.
        time_.deltaTime = fixedDt;
        time_.inFixedStep = true;
        Walk(FixedUpdateList, Component::kNoFixedUpdate, [](Component& c) { c.FixedUpdate(); });
        for (auto& s : systems_) s->FixedStep(fixedDt);
        Flush();
        time_.inFixedStep = false;
        // Components added during this step are started before the next one, so they can take part
        // in it.
        RunStarts();
    }

    time_.deltaTime = scaled;
    Walk(UpdateList, Component::kNoUpdate, [](Component& c) { c.Update(); });
    RunInvokes();
    Flush();
    RunRoutines();
    Flush();
    for (auto& s : systems_) s->Update(scaled);
    Flush();
    Walk(LateUpdateList, Component::kNoLateUpdate, [](Component& c) { c.LateUpdate(); });
    // Runs after LateUpdate, so an object whose delay ends in this frame still gets the whole
    // frame's updates.
    RunDelayedDestroys();
    Flush();
    for (auto& s : systems_) s->EndFrame(unscaledDt);
    // Last in the frame, when no walk is going on, because it may replace the whole scene.
    FinishPendingLoad();
}

void World::SetHeld(bool held) {
    if (held == held_) return;
    held_ = held;
    for (auto& s : systems_) s->HeldChanged(held);
}

void World::Quit() {
    if (quitDone_) return;
    // Set before the hooks, so a hook that calls Quit again does nothing.
    quitDone_ = true;
    for (std::size_t i = 0; i < components_.size(); ++i)
        if (components_[i]->IsAlive()) components_[i]->OnApplicationQuit();
    Flush();
    for (auto& s : systems_) s->Quitting();
}

// ---------------------------------------------------------------- scenes

void World::LoadScene(const std::string& nameOrPath) {
    Assets::SceneRef ref;
    if (!Assets::ResolveScene(nameOrPath, ref)) {
        Log::Error("Scene '{}' does not exist", nameOrPath);
        return;
    }
    pendingLoad_ = std::make_unique<PendingLoad>();
    pendingLoad_->scene = ref;
}

void World::LoadScene(int buildIndex) {
    Assets::SceneRef ref;
    if (!Assets::ResolveScene(buildIndex, ref)) {
        Log::Error("Scene with build index {} does not exist", buildIndex);
        return;
    }
    pendingLoad_ = std::make_unique<PendingLoad>();
    pendingLoad_->scene = ref;
}

std::shared_ptr<AsyncOperation> World::LoadSceneAsync(const std::string& nameOrPath) {
    auto op = std::make_shared<AsyncOperation>();
    Assets::SceneRef ref;
    if (!Assets::ResolveScene(nameOrPath, ref)) {
        Log::Error("Scene '{}' does not exist", nameOrPath);
        // Handed back as done, so that code waiting for it does not wait forever.
        op->done_ = true;
        return op;
    }
    pendingLoad_ = std::make_unique<PendingLoad>();
    pendingLoad_->scene = ref;
    pendingLoad_->op = op;
    std::string path = ref.path;
    // The worker reads and parses only, and captures its path and operation by value, so it
    // touches neither the World nor the PendingLoad. Building is left to FinishPendingLoad.
    pendingLoad_->parsed = std::async(std::launch::async, [path, op]() -> std::optional<Json> {
        std::string error;
        auto json = SceneIO::ReadFile(path, &error);
        if (!json) Log::Error("{}", error);
        op->progress_ = 0.9f;
        return json;
    });
    return op;
}

std::shared_ptr<AsyncOperation> World::LoadSceneAsync(int buildIndex) {
    Assets::SceneRef ref;
    if (!Assets::ResolveScene(buildIndex, ref)) {
        Log::Error("Scene with build index {} does not exist", buildIndex);
        auto op = std::make_shared<AsyncOperation>();
        op->done_ = true;
        return op;
    }
    return LoadSceneAsync(ref.path);
}

void World::FinishPendingLoad() {
    if (!pendingLoad_) return;
    PendingLoad& load = *pendingLoad_;
    std::optional<Json> json;
    if (load.op) {
        // With deterministicLoads_ the check is skipped and the code below blocks on the file, so
        // the frame in which the scene appears does not depend on reading speed.
        if (!deterministicLoads_ &&
            load.parsed.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return;
        // The parsed scene is held at 0.9 until the caller allows activation; this is looked at
        // again each frame.
        if (!load.op->allowSceneActivation) {
            load.parsed.wait();
            load.op->progress_ = 0.9f;
            return;
        }
        json = load.parsed.get();
    } else {
        std::string error;
        json = SceneIO::ReadFile(load.scene.path, &error);
        if (!json) Log::Error("{}", error);
    }
    // Moved out before building, because hooks of the new scene may request another load, which
    // must not be overwritten. If reading failed the current scene stays, yet the operation is
    // still marked done.
    auto pending = std::move(pendingLoad_);
    if (json) BuildScene(*json, pending->scene.name, pending->scene.buildIndex, pending->scene.path);
    if (pending->op) {
        pending->op->progress_ = 1.0f;
        pending->op->done_ = true;
    }
}

// Loads during the call itself instead of at the end of the frame. False means that the scene was
// not found or not read, and the current one is then untouched; errors in single objects still
// give true.
bool World::LoadSceneNow(const std::string& nameOrPath) {
    Assets::SceneRef ref;
    if (!Assets::ResolveScene(nameOrPath, ref)) {
        Log::Error("Scene '{}' does not exist", nameOrPath);
        return false;
    }
    std::string error;
    auto json = SceneIO::ReadFile(ref.path, &error);
    if (!json) {
        Log::Error("{}", error);
        return false;
    }
    return BuildScene(*json, ref.name, ref.buildIndex, ref.path);
}

void World::ClearScene() {
    for (auto& o : objects_)
        if (o->IsAlive() && !o->transform_.Root().GetGameObject().kept_) MarkDestroyed(*o);
    Flush();
    delayedDestroys_.clear();
    // Time gathered under the old scene must not cause a fixed step in the new one.
    fixedAccumulator_ = 0;
}

bool World::BuildScene(const Json& scene, const std::string& name, int buildIndex, const std::string& file) {
    // Cleared before the name and settings change, so closing hooks of the old scene still see its
    // own.
    ClearScene();
    sceneName_ = name;
    sceneBuildIndex_ = buildIndex;
    sceneFile_ = file;
    *settings_ = scene.contains("settings") && scene["settings"].is_object() ? scene["settings"] : Json::object();
    // One build around the whole scene: every object exists before the first Awake, so hooks can
    // find one another whatever the order in the file.
    BeginBuild();
    auto result = SceneIO::Build(*this, scene.contains("objects") ? scene["objects"] : Json::array(), nullptr, file,
                                 SceneIO::IdMode::Scene);
    EndBuild();
    loadProblems_ = std::move(result.problems);
    // Brings the new components into the lists before the systems hear that the scene is loaded.
    Flush();
    for (auto& s : systems_) s->SceneLoaded();
    // Each error has been logged as one; the count is for reading the log.
    if (result.errors > 0) Log::Info("Scene '{}' loaded with {} error(s)", name, result.errors);
    return true;
}

}  // namespace engine
