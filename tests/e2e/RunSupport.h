#pragma once
// What the end-to-end suites share: running the game (in this process or as the real
// executable) and reading the scene it dumped.
#include "engine/scene/Reflect.h"

#include <string>
#include <vector>

namespace e2e {

// app::Run with these arguments, as a fresh process would start: an empty session and a
// default save record.
int RunInProcess(std::vector<std::string> args);
// The built wronghouse executable started with this argument vector; `environment` changes
// the test's own environment: "NAME=value" sets a variable, a bare "NAME" removes it.
struct Outcome {
    int code = -1;       // the exit code, -1 when it did not exit normally
    std::string output;  // what it wrote to stdout and stderr
};
Outcome RunGame(const std::vector<std::string>& args, const std::vector<std::string>& environment = {});
// The same with the arguments given as one space-separated string; its exit code.
int RunExecutable(const std::string& args);

engine::Json ReadJson(const std::string& path);
// How many times `what` stands in `text` (a log, say).
std::size_t Occurrences(const std::string& text, const std::string& what);
// The first object of that name anywhere in a dumped object list, or nullptr.
const engine::Json* FindObject(const engine::Json& objects, const std::string& name);
// The object's component of that type, or nullptr.
const engine::Json* FindComponent(const engine::Json& object, const std::string& type);
// The fields of the object's component of that type; a test failure when it has none.
const engine::Json& FieldsOf(const engine::Json& object, const std::string& type);

}  // namespace e2e
