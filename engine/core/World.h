#pragma once
// The live scene and the frame: objects, the walks over their components, timed
// sequences, delayed calls, scheduled destroys and scene loading. Engine services that
// join the frame (input, physics, navigation, animation, sound) plug in as Systems.
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/scene/Reflect.h"

#include <array>
#include <atomic>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

class Template;
class World;

// An engine service that takes part in the frame.
class System {
public:
    virtual ~System() = default;
    virtual void BeginFrame(float unscaledDt) {}  // before any walk (input is read here)
    virtual void FixedStep(float dt) {}           // after each FixedUpdate walk (physics)
    virtual void Update(float dt) {}              // after Update, delayed calls and sequences
    virtual void EndFrame(float unscaledDt) {}    // after LateUpdate (sound)
    virtual void SceneLoaded() {}                 // after a scene has been built and activated
    virtual void ComponentRemoved(Component& c) {}  // just before a component is freed
    virtual void HeldChanged(bool held) {}         // the world was held or let go (SetHeld)
    virtual void Quitting() {}                     // after every OnApplicationQuit (World::Quit)

    // The world the system was added to (set by World::AddSystem).
    World& GetWorld() const { return *world_; }

private:
    friend class World;
    World* world_ = nullptr;
};

// A scene load in the background. Progress runs to 0.9 while the file is read and
// parsed; with AllowSceneActivation the scene is built at the end of that frame and
// progress reaches 1.
class AsyncOperation {
public:
    float Progress() const { return progress_.load(); }
    bool IsDone() const { return done_.load(); }
    bool allowSceneActivation = true;

private:
    friend class World;
    std::atomic<float> progress_{0};
    std::atomic<bool> done_{false};
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    TimeState& GetTime() { return time_; }
    const TimeState& GetTime() const { return time_; }

    // ---- objects ----
    GameObject* CreateObject(std::string name, Transform* parent = nullptr);
    // A copy of a template at a world position and rotation (under `parent` if given).
    GameObject* Instantiate(const Template& t, const Vec3& position, const Quat& rotation,
                            Transform* parent = nullptr);
    // A copy of a template with its own transform, under `parent` if given.
    GameObject* Instantiate(const Template& t, Transform* parent = nullptr);
    // A copy of a live object and its children; references inside the copy point at the
    // copies, references outside keep their targets.
    GameObject* Instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                            Transform* parent = nullptr);

    // Destroys now (the object is gone for every Ref and search at once and freed when
    // the current walk ends) or after `delay` seconds of game time.
    void Destroy(GameObject* object, float delay = 0);
    void Destroy(Component* component, float delay = 0);
    // Keeps the object's whole hierarchy when another scene loads.
    void DontDestroyOnLoad(GameObject* object);

    // ---- finding (active objects only unless said otherwise; in creation order) ----
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
    GameObject* Find(std::string_view name) const;
    GameObject* FindById(std::uint32_t id) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
    const std::vector<std::unique_ptr<GameObject>>& Objects() const { return objects_; }

    // ---- the frame ----
    void Tick(float unscaledDt);
    // A held world stands still as a phone app does behind a full-screen advert: its frames
    // run only the systems' BeginFrame and EndFrame (input, the UI, the advert itself, sound),
    // game time does not advance and no component is called. Takes effect from the next frame.
    void SetHeld(bool held);
    bool Held() const { return held_; }
    // Calls OnApplicationQuit on every component (once).
    void Quit();

    // ---- scenes ----
    // Load at the end of the current frame, by build-list name, build index, or the path
    // of a scene file. An unknown scene is logged and nothing changes.
    void LoadScene(const std::string& nameOrPath);
    void LoadScene(int buildIndex);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& nameOrPath);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
    // Loads at once (start-up, tests). False, with an error logged, if the scene does not
    // exist or its file is not a scene.
    bool LoadSceneNow(const std::string& nameOrPath);
    // A scene load has been asked for and happens at the end of this or a later frame.
    bool SceneLoadPending() const { return pendingLoad_ != nullptr; }
    const std::string& SceneName() const { return sceneName_; }
    int SceneBuildIndex() const { return sceneBuildIndex_; }
    const std::string& SceneFile() const { return sceneFile_; }
    // What reading the loaded scene's file logged as errors, in order, each with the id of
    // the object it belongs to: the scene loaded, but with these skipped.
    const std::vector<ReadProblem>& LoadProblems() const { return loadProblems_; }
    // Scene-wide settings block of the loaded scene file (kept for systems and dumps).
    Json& SceneSettings();
    const Json& SceneSettings() const;
    // Background loads finish within the next frame instead of whenever the reader
    // thread is done, so headless runs replay exactly.
    void SetDeterministicLoads(bool on) { deterministicLoads_ = on; }

    // ---- systems ----
    template <class T>
    T* AddSystem(std::unique_ptr<T> system) {
        T* raw = system.get();
        raw->System::world_ = this;
        systems_.push_back(std::move(system));
        return raw;
    }
    template <class T>
    T* GetSystem() const {
        for (auto& s : systems_)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }

    // Building many objects at once (scene files, templates): components are woken only
    // when the outermost build ends, after every reference has been resolved.
    void BeginBuild();
    void EndBuild();
    // The wanted id if free, else a fresh one.
    std::uint32_t ReserveId(std::uint32_t wanted);
    // Renumbers an object as its scene file asks (the wanted id if free, else a fresh one),
    // also an object made earlier in the build, such as a model's node.
    void GiveId(GameObject& object, std::uint32_t wanted);

    // Goes up whenever what the UI lays out may have changed shape: objects made, destroyed,
    // (de)activated or reparented, components added, enabled or disabled.
    std::uint64_t StructureVersion() const { return structureVersion_; }

    // Used by Component.
    CoroutineId StartRoutine(Component& owner, Routine routine);
    void StopRoutine(CoroutineId id);
    void StopRoutines(const Component& owner);
    void AddInvoke(Component& owner, const std::string& name, std::function<void()> call, float delay, float rate);
    void CancelInvokes(const Component& owner, const std::string* name);
    bool HasInvoke(const Component& owner, const std::string* name) const;
    void OnAttached(Component& c);
    void OnActiveChanged(GameObject& o);
    void OnEnabledChanged(Component& c);

private:
    struct RoutineEntry;
    struct InvokeEntry;
    struct DelayedDestroy;
    struct PendingLoad;

    // The three per-frame hooks, each with the components that may have it.
    enum HookList : std::uint8_t { FixedUpdateList, UpdateList, LateUpdateList, HookListCount };
    template <class F>
    void Walk(HookList list, std::uint8_t absentFlag, F&& f);
    void IndexPendingIds() const;
    void RunStarts();
    void RunRoutines();
    void RunInvokes();
    void RunDelayedDestroys();
    void Flush();
    void Activate(GameObject& o, bool parentActive);
    void MarkDestroyed(GameObject& o);
    void ClearScene();
    bool BuildScene(const Json& scene, const std::string& name, int buildIndex, const std::string& file);
    void FinishPendingLoad();

    TimeState time_;
    double fixedAccumulator_ = 0;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Component*> components_;  // every live component, in creation order
    // Per hook, in creation order: the components whose class may have it. Those found
    // without it (the base hook marks them) drop out after the walk, so idle ones cost nothing.
    std::array<std::vector<Component*>, HookListCount> hooked_;
    std::vector<Component*> added_;       // joins the lists between walks
    std::vector<Component*> dying_;       // destroyed, their way-out hooks still to run
    std::vector<GameObject*> dyingObjects_;
    // Objects by id. Filled lazily from unindexed_ (an object's id is final once it is not 0;
    // see ReserveId); entries are checked on use.
    mutable std::unordered_map<std::uint32_t, GameObject*> byId_;
    mutable std::vector<GameObject*> unindexed_;
    std::uint64_t structureVersion_ = 0;
    std::vector<Component*> unstarted_;
    std::vector<std::unique_ptr<RoutineEntry>> routines_;
    std::vector<std::unique_ptr<RoutineEntry>> addedRoutines_;
    std::vector<InvokeEntry> invokes_;
    std::vector<InvokeEntry> addedInvokes_;
    std::vector<DelayedDestroy> delayedDestroys_;
    std::vector<std::unique_ptr<System>> systems_;
    std::unique_ptr<PendingLoad> pendingLoad_;
    std::unique_ptr<Json> settings_;
    std::vector<ReadProblem> loadProblems_;
    std::string sceneName_;
    std::string sceneFile_;
    int sceneBuildIndex_ = -1;
    std::uint32_t nextId_ = 1;
    std::uint64_t nextRoutineId_ = 1;
    int building_ = 0;
    std::vector<GameObject*> builtRoots_;  // tops of what the current build made
    std::vector<GameObject*> built_;
    bool destroyedPending_ = false;
    bool quitDone_ = false;
    bool held_ = false;
    bool deterministicLoads_ = false;
};

template <class T>
T* World::FindObjectOfType(bool includeInactive) const {
    for (auto& o : objects_) {
        if (!o->IsAlive() || (!includeInactive && !o->ActiveInHierarchy())) continue;
        if (auto* t = o->GetComponent<T>()) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> World::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    for (auto& o : objects_) {
        if (!o->IsAlive() || (!includeInactive && !o->ActiveInHierarchy())) continue;
        for (T* t : o->GetComponents<T>()) out.push_back(t);
    }
    return out;
}

}  // namespace engine
