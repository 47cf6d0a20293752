#include "RunSupport.h"

#include "app/Runner.h"
#include "engine/platform/Files.h"
#include "game/core/GameManager.h"
#include "game/core/SaveData.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>

namespace e2e {

using engine::Json;

int RunInProcess(std::vector<std::string> args) {
    GameManager::Instance() = GameManager();
    SaveData::Instance = SaveData();
    args.insert(args.begin(), "wronghouse");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    return app::Run(static_cast<int>(argv.size()), argv.data());
}

int RunExecutable(const std::string& args) {
    const std::string cmd = std::string(WH_GAME_BINARY) + " " + args + " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Json ReadJson(const std::string& path) {
    auto text = engine::Files::ReadAll(path);
    EXPECT_TRUE(text) << path;
    return text ? Json::parse(*text) : Json::object();
}

std::size_t Occurrences(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

const Json* FindObject(const Json& objects, const std::string& name) {
    for (const Json& o : objects) {
        if (o["name"] == name) return &o;
        if (const Json* found = FindObject(o["children"], name)) return found;
    }
    return nullptr;
}

const Json* FindComponent(const Json& object, const std::string& type) {
    for (const Json& c : object["components"])
        if (c["type"] == type) return &c;
    return nullptr;
}

const Json& FieldsOf(const Json& object, const std::string& type) {
    if (const Json* c = FindComponent(object, type)) return (*c)["fields"];
    static const Json none = Json::object();
    ADD_FAILURE() << "no " << type << " on " << object["name"];
    return none;
}

}  // namespace e2e
