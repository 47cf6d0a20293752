#include "app/Runner.h"

#include "app/WindowLoop.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Layers.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/ScriptInputSource.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/platform/Application.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Random.h"
#include "engine/services/ads/AdNetwork.h"
#include "engine/services/ads/AdsSystem.h"
#include "engine/services/notifications/LocalNotifications.h"
#include "engine/services/notifications/NotificationSystem.h"
#include "engine/render/Screen.h"
#include "engine/render/ScreenCapture.h"
#include "engine/scene/Assets.h"
#include "engine/scene/SceneIO.h"
#include "engine/ui/UiSystem.h"
#include "game/GameTypes.h"
#include "game/ads/HouseAdverts.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>

namespace app {

namespace {

struct Options {
    bool headless = false;
    std::string scene;
    std::optional<long long> frames;
    std::optional<double> seconds;
    double dt = 1.0 / 60.0;
    std::uint64_t seed = 1;
    std::string dataDir;
    std::string inputFile;
    std::string dumpFile;
    std::string assets;
    std::string adsSettings;
    std::string size = "1280x720";
    bool fullscreen = false;
    bool noVsync = false;
    double fpsCap = 240;
    std::string screenshot;
    int screenshotScale = 1;
};

bool ParseSize(const std::string& text, int& w, int& h) {
    int a = 0, b = 0;
    char x = 0, extra = 0;
    if (std::sscanf(text.c_str(), "%d%c%d%c", &a, &x, &b, &extra) != 3 || (x != 'x' && x != 'X')) return false;
    if (a < 64 || b < 64 || a > 16384 || b > 16384) return false;
    w = a;
    h = b;
    return true;
}

// Headless runs have no picture to save.
void DropCaptures() {
    for (const auto& request : engine::ScreenCapture::TakeRequests())
        engine::Log::Warning("Screen capture needs a window; {} not written", request.path);
}

int WriteDump(engine::World& world, const std::string& file) {
    if (file.empty()) return 0;
    std::string error;
    if (!engine::SceneIO::WriteFile(world, file, &error)) {
        std::fprintf(stderr, "wronghouse: cannot write the scene dump: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int Run(int argc, char** argv) {
    Options opt;
    CLI::App cli{"Wrong House: escape the house before Hagwen finds you."};
    cli.add_flag("--headless", opt.headless, "Run without a window or sound device, at a fixed frame time");
    cli.add_option("--scene", opt.scene, "Scene to start in: a build-list name or a scene file path");
    auto* frames = cli.add_option("--frames", opt.frames, "Number of frames to run")->check(CLI::PositiveNumber);
    auto* seconds = cli.add_option("--seconds", opt.seconds, "Seconds of frame time to run")->check(CLI::PositiveNumber);
    frames->excludes(seconds);
    cli.add_option("--dt", opt.dt, "Fixed frame time in seconds (headless)")->check(CLI::Range(1e-4, 1.0));
    cli.add_option("--seed", opt.seed, "Seed of the random source");
    cli.add_option("--data-dir", opt.dataDir, "Folder for the save file, preferences and log");
    cli.add_option("--input", opt.inputFile, "Script of timed input to replay")->check(CLI::ExistingFile);
    cli.add_option("--dump-scene", opt.dumpFile, "Write the live scene to this file at the end");
    cli.add_option("--assets", opt.assets, "Assets folder (default: the game's own)")->check(CLI::ExistingDirectory);
    cli.add_option("--ads-settings", opt.adsSettings,
                   "How the simulated advertising network behaves (default: settings/ads.json of the assets)")
        ->check(CLI::ExistingFile);
    auto* headless = cli.get_option("--headless");
    cli.add_option("--size", opt.size, "Window size, WIDTHxHEIGHT (headless: the screen size reported)")
        ->check([](const std::string& v) {
            int w, h;
            return ParseSize(v, w, h) ? std::string() : std::string("expected WIDTHxHEIGHT, e.g. 1280x720");
        });
    cli.add_flag("--fullscreen", opt.fullscreen, "Start in borderless full screen (Alt+Enter toggles)")->excludes(headless);
    cli.add_flag("--no-vsync", opt.noVsync, "Do not wait for the display's refresh")->excludes(headless);
    cli.add_option("--fps-cap", opt.fpsCap, "Frames per second at most; 0 for no cap")->check(CLI::Range(0.0, 10000.0))->excludes(headless);
    cli.add_option("--screenshot", opt.screenshot, "Save the last frame to this PNG file")->excludes(headless);
    cli.add_option("--screenshot-scale", opt.screenshotScale, "Supersampling factor of --screenshot")
        ->check(CLI::Range(1, 8));
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return cli.exit(e) == 0 ? 0 : 2;
    }

    int width = 1280, height = 720;
    ParseSize(opt.size, width, height);
    engine::Application::SetHeadless(opt.headless);
    if (opt.headless) engine::Screen::Set(width, height, 60);

    const std::string dataDir = opt.dataDir.empty() ? engine::Application::DefaultDataPath() : opt.dataDir;
    if (!engine::Application::SetPersistentDataPath(dataDir)) {
        std::fprintf(stderr, "wronghouse: cannot use data folder %s\n", dataDir.c_str());
        return 1;
    }
    engine::Log::OpenFile(engine::Files::Join(dataDir, "wronghouse.log"));
    engine::PlayerPrefs::Store().Open(engine::Files::Join(dataDir, "prefs.json"));
    engine::Random::InitState(opt.seed);
    if (!opt.assets.empty()) engine::Assets::SetRoot(opt.assets);
    engine::Layers::LoadNames(engine::Assets::Path("settings/layers.json"));
    game::RegisterGameTypes();

    engine::World world;
    world.SetDeterministicLoads(opt.headless);
    auto* input = world.AddSystem(std::make_unique<engine::InputSystem>());
    // After the input, so UI presses see this frame's pointer.
    world.AddSystem(std::make_unique<engine::UiSystem>(world));
    engine::PhysicsSystem::Of(world);
    world.AddSystem(std::make_unique<engine::NavigationSystem>(world));
    world.AddSystem(std::make_unique<engine::AnimationSystem>());
    world.AddSystem(std::make_unique<engine::AudioSystem>(engine::MakeAudioOutput(opt.headless)));
    engine::LocalNotifications::Open(dataDir, opt.headless);
    world.AddSystem(std::make_unique<engine::NotificationSystem>());
    engine::ads::InstallAds(world, opt.adsSettings);
    engine::ads::AdNetwork::Get().SetCreative(Korvane::HouseAdvert());
    if (!opt.inputFile.empty()) {
        auto script = std::make_unique<engine::ScriptInputSource>();
        if (!script->Load(opt.inputFile)) {
            std::fprintf(stderr, "wronghouse: the input script %s is not valid (see the log)\n", opt.inputFile.c_str());
            return 2;
        }
        input->SetSource(std::move(script));
    }

    std::string scene = opt.scene;
    if (scene.empty()) {
        if (engine::Assets::BuildList().empty()) {
            std::fprintf(stderr, "wronghouse: the build list is empty; name a scene with --scene\n");
            return 1;
        }
        scene = engine::Assets::BuildList().front();
    }
    if (!world.LoadSceneNow(scene)) {
        std::fprintf(stderr, "wronghouse: scene '%s' does not exist or cannot be read\n", scene.c_str());
        return 1;
    }

    if (!opt.headless) {
        WindowRunOptions wo;
        wo.width = width;
        wo.height = height;
        wo.fullscreen = opt.fullscreen;
        wo.vsync = !opt.noVsync;
        wo.fpsCap = opt.fpsCap;
        wo.frames = opt.frames;
        wo.seconds = opt.seconds;
        wo.screenshot = opt.screenshot;
        wo.screenshotScale = opt.screenshotScale;
        const int code = RunWindowed(world, wo);
        if (code != 0) return code;
        return WriteDump(world, opt.dumpFile);
    }

    const float dt = static_cast<float>(opt.dt);
    long long frameLimit = -1;
    if (opt.frames) frameLimit = *opt.frames;
    if (opt.seconds) frameLimit = static_cast<long long>(std::llround(*opt.seconds / opt.dt));
    for (long long frame = 0; frameLimit < 0 || frame < frameLimit; ++frame) {
        world.Tick(dt);
        DropCaptures();
        if (engine::Application::QuitRequested()) break;
    }
    world.Quit();
    return WriteDump(world, opt.dumpFile);
}

}  // namespace app
