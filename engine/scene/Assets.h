#pragma once
// Where the game's data lives, and the build list of scenes.
#include <string>
#include <vector>

namespace engine::Assets {

// The assets folder: an installed game's share/wronghouse beside its bin folder, else the
// build tree's assets; --assets (or SetRoot) says otherwise.
const std::string& Root();
void SetRoot(std::string root);
// Root() joined with a relative path such as "scenes/GamePlay.json".
std::string Path(const std::string& relative);
// A name from data that may be joined to an asset folder: no separators, nothing hidden or
// relative, no control characters; so a scene file cannot point a loader at other files.
bool IsPlainName(const std::string& name);

// Scene names in build order (index = build index), from scenes/build.json.
const std::vector<std::string>& BuildList();
void ReloadBuildList();
// Build index of a scene name, or -1.
int BuildIndexOf(const std::string& name);

// Resolves a scene given by build-list name or by the path of a .json file into its
// file path, name and build index. False when there is no such scene.
struct SceneRef {
    std::string path;
    std::string name;
    int buildIndex = -1;
};
bool ResolveScene(const std::string& nameOrPath, SceneRef& out);
bool ResolveScene(int buildIndex, SceneRef& out);

}  // namespace engine::Assets
