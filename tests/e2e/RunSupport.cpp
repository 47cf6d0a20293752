/*
 * Starts the game for the end-to-end tests and reads back what it left behind. A run goes either
 * through app::Run in the test's own process, after the session and save singletons are replaced,
 * or through a spawned executable whose output is caught in a temporary file. The Json helpers
 * then walk a dumped scene from object to component to fields. The pointers they find lead into
 * the caller's Json, which has to outlive them.
 */
#include "RunSupport.h"

#include "app/Runner.h"
#include "engine/platform/Files.h"
#include "game/core/GameManager.h"
#include "game/core/SaveData.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace e2e {

using engine::Json;

int RunInProcess(std::vector<std::string> args) {
    GameManager::Instance() = GameManager();
    SaveData::Instance = SaveData();
    // Goes in before the pointers are taken: inserting moves the strings, which would leave argv
    // dangling.
    args.insert(args.begin(), "wronghouse");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    return app::Run(static_cast<int>(argv.size()), argv.data());
}

Outcome RunGame(const std::vector<std::string>& args, const std::vector<std::string>& environment) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    for (const std::string& change : environment) {
        const std::string name = change.substr(0, change.find('='));
        // Matches the name with its '=', so DISPLAY=:9999 drops an old DISPLAY=:0 but leaves
        // DISPLAY_X=1 alone. Dropping first also keeps a variable from standing in the list twice.
        std::erase_if(env, [&](const std::string& e) { return e.compare(0, name.size() + 1, name + "=") == 0; });
        if (change.find('=') != std::string::npos) env.push_back(change);
    }
    std::vector<std::string> argv = {WH_GAME_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> argp, envp;
    for (auto& a : argv) argp.push_back(a.data());
    for (auto& e : env) envp.push_back(e.data());
    argp.push_back(nullptr);
    envp.push_back(nullptr);

    char outPath[] = "/tmp/wh-run-XXXXXX";
    const int out = mkstemp(outPath);
    EXPECT_GE(out, 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out, 1);
    // Both streams share one open file and its offset, so neither overwrites the other.
    posix_spawn_file_actions_adddup2(&actions, out, 2);
    Outcome outcome;
    pid_t pid = 0;
    // When the spawn fails, code stays -1, as it does for a child ended by a signal.
    if (posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data()) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        outcome.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    close(out);
    outcome.output = engine::Files::ReadAll(outPath).value_or("");
    std::remove(outPath);
    return outcome;
}

int RunExecutable(const std::string& args) {
    std::vector<std::string> words;
    std::istringstream in(args);
    for (std::string word; in >> word;) words.push_back(word);
    return RunGame(words).code;
}

Json ReadJson(const std::string& path) {
    auto text = engine::Files::ReadAll(path);
    EXPECT_TRUE(text) << path;
    return text ? Json::parse(*text) : Json::object();
}

std::size_t Occurrences(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    // Moves on by one character, so overlapping matches count: "aa" stands twice in "aaa".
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
    // Static, so the reference returned after the failure outlives the call.
    static const Json none = Json::object();
    ADD_FAILURE() << "no " << type << " on " << object["name"];
    return none;
}

}  // namespace e2e
