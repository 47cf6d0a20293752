// Frames per second at 1280x720: a frame of game logic, the scene (shadow pass, depth
// pre-pass, lit pass), the UI layer and the swap. Needs a display:
//   xvfb-run -a build/release/bench/RenderBench
// Under Xvfb this measures Mesa's software rasteriser (llvmpipe) on the CPU, where every
// draw call costs: the renderer's counters per pass are printed beside the frame rate, so a
// slower frame shows which pass grew.
//
// Cases: the sandbox room; furnished rooms of boxes (300 and 1,500) lit by the torch on the
// camera and two lamps; the gameplay scene's house seen from the hall's and the kitchen's
// view markers; the sandbox room with particle effects in view (a running tap and a cloud of
// motes); and the game's start on the gameplay scene to its first frame.
#include "app/Runner.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/Window.h"
#include "engine/ui/Layout.h"
#include "game/GameTypes.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <stdlib.h>
#include <sys/resource.h>

using namespace engine;

namespace {

Color Rgb(int hex) {
    return {static_cast<float>((hex >> 16) & 255) / 255.f, static_cast<float>((hex >> 8) & 255) / 255.f,
            static_cast<float>(hex & 255) / 255.f, 1};
}

Material Surface(int color, SurfacePattern pattern, int patternColor, float scale, float smoothness) {
    Material m;
    m.color = Rgb(color);
    m.pattern = pattern;
    m.patternColor = Rgb(patternColor);
    m.patternScale = scale;
    m.smoothness = smoothness;
    return m;
}

void SandboxLook(World& world) {
    world.SceneSettings()["render"] = {{"ambientSky", "#20232d"}, {"ambientGround", "#0e0b09"},
                                       {"ambientIntensity", 1.0},  {"fogColor", "#050607"},
                                       {"fogDensity", 0.07},       {"exposure", 1.3},
                                       {"vignette", 0.4},          {"grain", 0.015}};
}

// A camera at eye height with the shadowed torch on it, as the player carries it.
Transform& Eye(World& world) {
    GameObject* eye = world.CreateObject("Eye");
    auto* cam = eye->AddComponent<Camera>();
    cam->fieldOfView = 65;
    cam->nearClipPlane = 0.05f;
    cam->farClipPlane = 60;
    cam->backgroundColor = Rgb(0x050607);
    GameObject* torch = world.CreateObject("Torch", &eye->GetTransform());
    torch->GetTransform().SetLocalPosition({0.2f, -0.2f, 0.1f});
    auto* l = torch->AddComponent<Light>();
    l->type = LightType::Spot;
    l->color = Rgb(0xfff0d8);
    l->intensity = 7;
    l->range = 14;
    l->spotAngle = 55;
    l->innerSpotAngle = 25;
    l->shadows = true;
    return eye->GetTransform();
}

void Lamp(World& world, Vec3 at) {
    GameObject* o = world.CreateObject("Lamp");
    o->GetTransform().SetPosition(at);
    auto* l = o->AddComponent<Light>();
    l->type = LightType::Point;
    l->color = Rgb(0xffb060);
    l->intensity = 2.6f;
    l->range = 6;
}

// Rooms of 4 x 4 m in a grid, 25 boxes each: floor, ceiling, two walls with door gaps, a
// table, two chairs, a bed, a shelf (all static) and one loose box on the table. The camera
// stands in the first room looking across the grid.
void FurnishedRooms(World& world, int boxes) {
    SandboxLook(world);
    const Material floor = Surface(0x6b4a2e, SurfacePattern::Planks, 0x3a2616, 1, 0.35f);
    const Material ceiling = Surface(0x57534b, SurfacePattern::Noise, 0x403c35, 1.5f, 0.05f);
    const Material wall = Surface(0x5a5446, SurfacePattern::Wallpaper, 0x3c3a2c, 1, 0.1f);
    const Material wood = Surface(0x5b3a22, SurfacePattern::Wood, 0x2e1c0f, 2, 0.3f);
    const Material fabric = Surface(0x6a6f7a, SurfacePattern::None, 0, 1, 0.05f);
    const Material item = Surface(0xb89a4a, SurfacePattern::None, 0, 1, 0.6f);
    int made = 0;
    auto box = [&](Vec3 centre, Vec3 size, const Material& m, bool isStatic = true) {
        auto* r = world.CreateObject("Box")->AddComponent<MeshRenderer>();
        r->GetTransform().SetPosition(centre);
        r->GetTransform().SetLocalScale(size);
        r->material = m;
        r->isStatic = isStatic;
        ++made;
    };
    const int rooms = std::max(1, boxes / 25);
    const int cols = std::max(1, static_cast<int>(std::lround(std::sqrt(rooms * 1.6))));
    for (int i = 0; i < rooms; ++i) {
        const float x = static_cast<float>(i % cols) * 4, z = static_cast<float>(i / cols) * 4;
        box({x + 2, -0.1f, z + 2}, {4, 0.2f, 4}, floor);
        box({x + 2, 3.1f, z + 2}, {4, 0.2f, 4}, ceiling);
        // South and west walls, each with a door 1 m wide and 2.1 m high.
        box({x + 0.75f, 1.5f, z}, {1.5f, 3, 0.1f}, wall);
        box({x + 3.25f, 1.5f, z}, {1.5f, 3, 0.1f}, wall);
        box({x + 2, 2.55f, z}, {1, 0.9f, 0.1f}, wall);
        box({x, 1.5f, z + 0.75f}, {0.1f, 3, 1.5f}, wall);
        box({x, 1.5f, z + 3.25f}, {0.1f, 3, 1.5f}, wall);
        box({x, 2.55f, z + 2}, {0.1f, 0.9f, 1}, wall);
        // Table and its legs.
        box({x + 2, 0.75f, z + 2}, {1.4f, 0.06f, 0.8f}, wood);
        for (float dx : {-0.62f, 0.62f})
            for (float dz : {-0.32f, 0.32f}) box({x + 2 + dx, 0.36f, z + 2 + dz}, {0.06f, 0.72f, 0.06f}, wood);
        // Two chairs: seat and back.
        for (float side : {-1.f, 1.f}) {
            box({x + 2 + side * 0.3f, 0.45f, z + 2 + side * 0.7f}, {0.45f, 0.05f, 0.45f}, wood);
            box({x + 2 + side * 0.3f, 0.75f, z + 2 + side * 0.92f}, {0.45f, 0.6f, 0.05f}, wood);
        }
        // Bed: frame, mattress, pillow.
        box({x + 3.4f, 0.2f, z + 1}, {0.9f, 0.4f, 1.9f}, wood);
        box({x + 3.4f, 0.48f, z + 1}, {0.85f, 0.16f, 1.85f}, fabric);
        box({x + 3.4f, 0.62f, z + 0.25f}, {0.6f, 0.12f, 0.3f}, fabric);
        // Shelf: two sides, two boards.
        box({x + 0.3f, 0.9f, z + 3.1f}, {0.3f, 1.8f, 0.04f}, wood);
        box({x + 0.3f, 0.9f, z + 3.9f}, {0.3f, 1.8f, 0.04f}, wood);
        box({x + 0.3f, 0.6f, z + 3.5f}, {0.3f, 0.03f, 0.8f}, wood);
        box({x + 0.3f, 1.2f, z + 3.5f}, {0.3f, 0.03f, 0.8f}, wood);
        // Something to pick up: not static.
        box({x + 2.3f, 0.83f, z + 2.1f}, {0.2f, 0.1f, 0.15f}, item, false);
    }
    Transform& eye = Eye(world);
    eye.SetPosition({0.6f, 1.6f, 0.6f});
    eye.SetRotation(Math::Euler(5, 30, 0));
    Lamp(world, {2, 2.6f, 2});
    Lamp(world, {6, 2.6f, 6});
}

// The gameplay scene's house, furnished and lit, seen from one of its view markers as the
// player sees it: the shadowed torch on a camera at the marker, the scene's own cameras,
// its other torches' shadows and its UI out of the way (the level controller wakes the
// characters a frame after loading, so that is done after the warm-up frames).
bool HouseFromMarker(World& world, const std::string& marker) {
    if (!world.LoadSceneNow("GamePlay")) return false;
    GameObject* markers = world.Find("ViewMarkers");
    if (!markers) return false;
    for (Transform* t : markers->GetTransform().Children())
        if (t->GetGameObject().Name() == marker) {
            Transform& eye = Eye(world);
            eye.SetParent(t);
            eye.SetLocalPosition({0, 0, 0});
            eye.SetLocalRotation(Math::Euler(0, 0, 0));
            return true;
        }
    return false;
}

// The sandbox with a tap's water (about 40 streaks and its splash) and `motes` motes two
// metres in front of the camera, all alpha blended.
bool SandboxWithParticles(World& world, int motes) {
    if (!world.LoadSceneNow("Sandbox")) return false;
    Camera* cam = Camera::Main(world);
    if (!cam) return false;
    const Transform& eye = cam->GetTransform();
    const Vec3 ahead = eye.Position() + eye.Forward() * 2.f;
    GameObject* water = world.CreateObject("Water");
    water->GetTransform().SetPosition(ahead + Vec3(0, 0.3f, 0));
    water->GetTransform().SetRotation(Math::Euler(90, 0, 0));
    auto* w = water->AddComponent<ParticleSystem>();
    w->emissionRate = 400;
    w->startLifetime = ParticleRange(0.1f, 0.11f);
    w->startSpeed = ParticleRange(0.3f, 0.5f);
    w->startSize = ParticleRange(0.012f, 0.026f);
    w->gravityModifier = 1;
    w->coneAngle = 2;
    w->radius = 0.005f;
    w->velocityStretch = 0.035f;
    w->simulationSpace = ParticleSpace::World;
    GameObject* cloud = world.CreateObject("Motes");
    cloud->GetTransform().SetPosition(ahead);
    auto* m = cloud->AddComponent<ParticleSystem>();
    m->shape = ParticleShape::Box;
    m->boxSize = Vec3(3, 2, 3);
    m->maxParticles = motes;
    m->bursts = {{0, motes}};
    m->emissionRate = 0;
    m->startLifetime = 1000;
    m->startSpeed = ParticleRange(0.01f, 0.04f);
    m->startSize = ParticleRange(0.02f, 0.05f);
    m->startColor = Color(0.85f, 0.86f, 0.9f, 0.5f);
    return true;
}

// Leaves the bench's eye the only camera and its torch the only shadowed light.
void OnlyTheEye(World& world) {
    GameObject* eye = world.Find("Eye");
    if (!eye) return;
    for (Camera* c : world.FindObjectsOfType<Camera>())
        if (&c->GetGameObject() != eye) c->SetEnabled(false);
    for (Light* l : world.FindObjectsOfType<Light>())
        if (l->GetTransform().Parent() != &eye->GetTransform()) l->shadows = false;
    for (Canvas* canvas : world.FindObjectsOfType<Canvas>())
        if (!canvas->GetTransform().Parent()) canvas->GetGameObject().SetActive(false);
}

// `everyFrame`, when given, runs before each frame (to move the camera).
void Frames(benchmark::State& state, const std::string& name, const std::function<bool(World&)>& build,
            const std::function<void(World&)>& everyFrame = {}) {
    Log::SetConsole(false);
    game::RegisterGameTypes();
    Application::SetHeadless(false);
    Window window;
    WindowOptions options;
    options.width = 1280;
    options.height = 720;
    options.vsync = false;
    std::string error;
    if (!window.Open(options, &error)) {
        state.SkipWithError(("no window: " + error).c_str());
        return;
    }
    Renderer renderer;
    if (!renderer.Init(&error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    World world;
    if (!build(world)) {
        state.SkipWithError("the scene does not load");
        return;
    }
    auto frame = [&] {
        window.PumpEvents(nullptr);
        if (everyFrame) everyFrame(world);
        world.Tick(1 / 60.f);
        renderer.RenderFrame(world, window);
        window.Swap();
    };
    for (int i = 0; i < 10; ++i) frame();  // shaders compiled, buffers uploaded, caches warm
    OnlyTheEye(world);
    frame();
    // WH_BENCH_SHOTS=DIR keeps a picture of each case, to see what was measured.
    if (const char* shots = std::getenv("WH_BENCH_SHOTS")) {
        ScreenCapture::CaptureScreenshot(std::string(shots) + "/" + name + ".png", 1);
        frame();
    }
    // On a software rasteriser the frame's work is spread over its threads, which compete
    // with whatever else the machine runs: the CPU time of all threads a frame is steadier
    // than the frame rate on a loaded machine.
    auto cpuSeconds = [] {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
               static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
    };
    const double cpuBefore = cpuSeconds();
    for (auto _ : state) frame();
    state.counters["cpuMs"] = (cpuSeconds() - cpuBefore) * 1000 / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
    state.SetItemsProcessed(state.iterations());
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    const RenderStats& s = renderer.Stats();
    state.counters["drawCalls"] = s.drawCalls;
    state.counters["cameras"] = s.cameras;
    state.counters["lights"] = s.lights;
    state.counters["litLights"] = s.litLights;
    state.counters["shadowReused"] = s.shadowReused ? 1 : 0;
    auto pass = [&](const char* name, const PassStats& p) {
        const std::string n(name);
        state.counters[n + "Objects"] = p.objects;
        state.counters[n + "Draws"] = p.drawCalls;
        state.counters[n + "Tris"] = p.triangles;
        state.counters[n + "Culled"] = p.culled;
    };
    pass("shadow", s.shadow);
    pass("depth", s.depth);
    pass("lit", s.lit);
    pass("particles", s.particles);
    state.counters["uiDraws"] = s.ui.drawCalls;
    state.counters["mergedCells"] = s.mergedCells;  // in the last frame: 0 while nothing static changes
}

void SandboxFrame(benchmark::State& state) {
    Frames(state, "Sandbox", [](World& world) { return world.LoadSceneNow("Sandbox"); });
}

void FurnishedRoomsFrame(benchmark::State& state) {
    const int boxes = static_cast<int>(state.range(0));
    Frames(state, "FurnishedRooms" + std::to_string(boxes), [boxes](World& world) {
        FurnishedRooms(world, boxes);
        return true;
    });
}

// `turning`: the eye sways a little every frame, as a walking player's does, so the torch's
// shadow map is drawn every frame.
void HouseFrame(benchmark::State& state, const char* marker, bool turning) {
    int n = 0;
    Frames(
        state, std::string("House") + marker + (turning ? "Turning" : ""),
        [marker](World& world) { return HouseFromMarker(world, marker); },
        [&n, turning](World& world) {
            if (!turning) return;
            if (GameObject* eye = world.Find("Eye"))
                eye->GetTransform().SetLocalRotation(Math::Euler(0, 3 * std::sin(static_cast<float>(++n) * 0.05f), 0));
        });
}

// The game started on the gameplay scene in a window, to its first frame: the whole run of
// `wronghouse --scene GamePlay --frames 1` in this process (the scene loads while the window
// opens and the shaders build; the time includes closing down again).
void GamePlayToFirstFrame(benchmark::State& state) {
    Log::SetConsole(false);
    char dir[] = "/tmp/wh-bench-XXXXXX";
    if (!mkdtemp(dir)) {
        state.SkipWithError("no folder for the run's data");
        return;
    }
    std::vector<std::string> args = {"wronghouse", "--scene", "GamePlay", "--frames", "1", "--no-vsync", "--data-dir", dir};
    for (auto _ : state) {
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        if (app::Run(static_cast<int>(argv.size()), argv.data()) != 0) {
            state.SkipWithError("the game did not run");
            break;
        }
    }
    std::filesystem::remove_all(dir);
}

void SandboxParticlesFrame(benchmark::State& state) {
    const int motes = static_cast<int>(state.range(0));
    Frames(state, "SandboxParticles" + std::to_string(motes),
           [motes](World& world) { return SandboxWithParticles(world, motes); });
}

}  // namespace

BENCHMARK(GamePlayToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(7)->Repetitions(1);
BENCHMARK(SandboxFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(FurnishedRoomsFrame)->Arg(300)->Arg(1500)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK_CAPTURE(HouseFrame, Hall, "Hall", false)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK_CAPTURE(HouseFrame, Kitchen, "Kitchen", false)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK_CAPTURE(HouseFrame, HallTurning, "Hall", true)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK_CAPTURE(HouseFrame, KitchenTurning, "Kitchen", true)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(SandboxParticlesFrame)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
