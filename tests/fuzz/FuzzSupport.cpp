/*
 * Prepares one process for a run of fuzz inputs and gives loaders that take a path a real file to
 * open. Init and Put both go through Scratch, which makes its folder on the first call and returns
 * that same one afterwards. Init acts once, points the persistent data into the folder and
 * registers an exit handler that removes it.
 */
#include "FuzzSupport.h"

#include "engine/platform/Application.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "engine/scene/Assets.h"
#include "game/GameTypes.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace fuzz {

namespace {
std::string MakeScratch() {
    std::string base = engine::Files::Exists("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string pattern = base + "/wronghouse-fuzz-XXXXXX";
    // mkdtemp fills in the X's in place, so pattern holds the real folder name afterwards.
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::abort();
    }
    return pattern;
}
}  // namespace

const std::string& Scratch() {
    static const std::string dir = MakeScratch();
    return dir;
}

void Init() {
    static bool done = false;
    if (done) return;
    done = true;
    engine::Log::SetConsole(false);
    engine::Application::SetHeadless(true);
    engine::Application::SetPersistentDataPath(engine::Files::Join(Scratch(), "data"));
    game::RegisterGameTypes();
    // The shipped assets stay the root (scenes name real templates and models); inputs that
    // stand for an asset file are read from the scratch folder by path.
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(Scratch(), ignored);
    });
}

std::string Put(const std::string& relative, const uint8_t* data, std::size_t size) {
    const std::string path = engine::Files::Join(Scratch(), relative);
    const std::size_t slash = path.rfind('/');
    engine::Files::MakeDirs(path.substr(0, slash));
    // "wb" truncates, so a shorter input keeps no tail of a longer one before it.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    return path;
}

}  // namespace fuzz
