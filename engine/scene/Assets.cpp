/*
 * Decides where the game's data lives and which scenes belong to it. The root folder and the build
 * list are each held in a function-local static, set up at first use and then shared by every
 * caller. Queries about scenes go through List(), which reads scenes/build.json the first time;
 * changing the root reads it again. ResolveScene turns a name, a path or an index into a full
 * SceneRef.
 */
#include "engine/scene/Assets.h"

#include "engine/platform/Application.h"
#include "engine/platform/Files.h"
#include "engine/platform/JsonRead.h"
#include "engine/platform/Log.h"

namespace engine::Assets {

namespace {
// An installed game keeps its data in share/wronghouse beside its bin folder (FHS); a game
// run from its build tree reads the source tree's assets.
std::string DefaultRoot() {
    const std::string bin = Application::ExecutableDir();
    if (!bin.empty()) {
        const std::string installed = Files::Join(bin, "../share/wronghouse");
        if (Files::Exists(Files::Join(installed, "scenes"))) return installed;
    }
    return WH_ASSET_DIR;
}

std::string& RootRef() {
    static std::string root = DefaultRoot();
    return root;
}

struct BuildListState {
    std::vector<std::string> scenes;
    bool loaded = false;
};

BuildListState& State() {
    static BuildListState state;
    return state;
}

std::vector<std::string>& List() {
    // Loads at most once by itself; the flag, not an empty list, tells whether it was done.
    if (!State().loaded) ReloadBuildList();
    return State().scenes;
}

bool EndsWith(const std::string& s, const std::string& suffix) {
    // The size test must come first, or the unsigned subtraction would wrap for a short string.
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}
}  // namespace

const std::string& Root() { return RootRef(); }

bool IsPlainName(const std::string& name) {
    if (name.empty() || name.size() > 200 || name.front() == '.') return false;
    // The cast matters where char is signed: bytes of UTF-8 text from 0x80 up would otherwise be
    // negative and count as control characters.
    for (char c : name)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}

void SetRoot(std::string root) {
    // The root must change before the reload, which builds its path from it.
    RootRef() = std::move(root);
    ReloadBuildList();
}

std::string Path(const std::string& relative) { return Files::Join(Root(), relative); }

void ReloadBuildList() {
    // Set before reading, so a missing or broken file is not read again by each later query.
    State().loaded = true;
    std::vector<std::string> storage;
    const std::string path = Path("scenes/build.json");
    auto text = Files::ReadAll(path);
    if (!text) {
        Log::Warning("No build list at {}", path);
    } else {
        ReadPlace at{path};
        auto json = ParseJson(*text, at);
        const Json* scenes = json ? ListMember(*json, "scenes", at) : nullptr;
        if (json && (!json->is_object() || !json->contains("scenes"))) at.Fail("expected {\"scenes\": [names in build order]}");
        for (std::size_t i = 0; scenes && i < scenes->size(); ++i) {
            // A name that is not a string keeps its place, so later scenes keep their index.
            FieldScope scope(at, "scenes");
            FieldScope entry(at, i);
            std::string name;
            ReadValue((*scenes)[i], name, at);
            storage.push_back(std::move(name));
        }
    }
    // Replaces the old list even after a failure, which then leaves it empty. References to the
    // list stay good, but references to its names do not.
    State().scenes.swap(storage);
}

const std::vector<std::string>& BuildList() { return List(); }

int BuildIndexOf(const std::string& name) {
    auto& list = List();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] == name) return static_cast<int>(i);
    return -1;
}

bool ResolveScene(const std::string& nameOrPath, SceneRef& out) {
    if (EndsWith(nameOrPath, ".json")) {
        if (!Files::Exists(nameOrPath)) return false;
        out.path = nameOrPath;
        std::size_t slash = nameOrPath.find_last_of('/');
        out.name = nameOrPath.substr(slash == std::string::npos ? 0 : slash + 1);
        // Cuts off ".json": "a/Kitchen.json" gives "Kitchen.json", then "Kitchen". The suffix has
        // no slash, so at least five characters are there to cut.
        out.name.resize(out.name.size() - 5);
        // A file outside the build list still resolves, with index -1.
        out.buildIndex = BuildIndexOf(out.name);
        return true;
    }
    int index = BuildIndexOf(nameOrPath);
    if (index < 0) return false;
    return ResolveScene(index, out);
}

bool ResolveScene(int buildIndex, SceneRef& out) {
    auto& list = List();
    if (buildIndex < 0 || buildIndex >= static_cast<int>(list.size())) return false;
    out.name = list[static_cast<std::size_t>(buildIndex)];
    out.path = Path("scenes/" + out.name + ".json");
    out.buildIndex = buildIndex;
    // By now out is filled, so on false it may hold the path that was tried.
    return Files::Exists(out.path);
}

}  // namespace engine::Assets
