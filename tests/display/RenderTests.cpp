// Needs a display: run under `xvfb-run -a` (the CTest entry does). Draws the sandbox room
// and checks the pictures it captures.
#include "app/WindowLoop.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Cursor.h"
#include "engine/render/SdlInputSource.h"
#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/RoomPortals.h"
#include "engine/render/ScreenCapture.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/Layout.h"
#include "engine/render/Window.h"
#include "game/GameTypes.h"
#include "support/TempDir.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <cmath>
#include <functional>
#include <cstdlib>
#include <memory>
#include <set>
#include <thread>

#include "DisplaySupport.h"

namespace {

using display_support::Display;
using display_support::Picture;

TEST_F(Display, SandboxRoomIsLitFoggedAndNotBlank) {
    engine::World world;
    ASSERT_TRUE(world.LoadSceneNow("Sandbox"));
    Frames(world, 3);
    const Picture p = Capture(world, 2);
    ASSERT_EQ(p.width, window.DrawableWidth() * 2) << "supersampled capture";
    ASSERT_EQ(p.height, window.DrawableHeight() * 2);

    std::set<int> colours;
    int notFog = 0;
    const int fog[3] = {5, 6, 7};  // the scene's fog and clear colour
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const unsigned char* c = p.At(x, y);
            colours.insert(c[0] << 16 | c[1] << 8 | c[2]);
            if (std::abs(c[0] - fog[0]) + std::abs(c[1] - fog[1]) + std::abs(c[2] - fog[2]) > 12) ++notFog;
        }
    EXPECT_GT(colours.size(), 500u) << "a room has many shades, a blank frame few";
    EXPECT_GT(notFog, p.width * p.height / 3) << "most of the frame shows the room, not fog";

    const double whole = p.Brightness(0, 0, 1, 1);
    EXPECT_GT(whole, 0.03) << "dark, but not black";
    EXPECT_LT(whole, 0.45) << "a dim house, not a lit showroom";
    // The torch and the lamp light the middle; the corners fall into darkness and vignette.
    const double middle = p.Brightness(0.35, 0.35, 0.65, 0.75);
    const double corners = (p.Brightness(0, 0, 0.1, 0.1) + p.Brightness(0.9, 0, 1, 0.1)) / 2;
    EXPECT_GT(middle, corners * 2) << "middle " << middle << ", corners " << corners;
}

TEST_F(Display, TorchLightsWhatItPointsAt) {
    engine::World world;
    ASSERT_TRUE(world.LoadSceneNow("Sandbox"));
    Frames(world, 2);
    const double lit = Capture(world, 1).Brightness(0.3, 0.3, 0.7, 0.7);
    world.Find("Torch")->SetActive(false);
    const double dark = Capture(world, 1).Brightness(0.3, 0.3, 0.7, 0.7);
    EXPECT_GT(lit, dark * 1.3) << "with torch " << lit << ", without " << dark;
}

// A floor, a crate in the torch's cone, a crate beside the torch's cone and a rug that
// casts no shadow, seen from a camera carrying the shadowed torch.
struct ShadowRoom {
    engine::Transform* eye = nullptr;
    engine::Transform* crate = nullptr;
    engine::Transform* aside = nullptr;
    engine::Transform* rug = nullptr;

    explicit ShadowRoom(engine::World& world) {
        auto box = [&](const char* name, engine::Vec3 at, engine::Vec3 size, bool casts) {
            auto* r = world.CreateObject(name)->AddComponent<engine::MeshRenderer>();
            r->GetTransform().SetPosition(at);
            r->GetTransform().SetLocalScale(size);
            r->castShadows = casts;
            return &r->GetTransform();
        };
        box("Floor", {0, -0.1f, 5}, {10, 0.2f, 10}, true);
        crate = box("Crate", {0, 0.5f, 4}, {1, 1, 1}, true);
        aside = box("Aside", {12, 0.5f, 4}, {1, 1, 1}, true);
        rug = box("Rug", {0.5f, 0.02f, 2}, {1, 0.02f, 1}, false);
        engine::GameObject* camera = world.CreateObject("Eye");
        camera->AddComponent<engine::Camera>();
        eye = &camera->GetTransform();
        eye->SetPosition({0, 1.6f, 0});
        eye->SetRotation(engine::Math::Euler(20, 0, 0));
        auto* torch = world.CreateObject("Torch", eye)->AddComponent<engine::Light>();
        torch->type = engine::LightType::Spot;
        torch->range = 10;
        torch->spotAngle = 50;
        torch->shadows = true;
    }
};

TEST_F(Display, ShadowMapIsDrawnAgainOnlyWhenItsViewOrACasterInItMoves) {
    struct Case {
        const char* name;
        std::function<void(ShadowRoom&)> change;
        bool reused;
    };
    const Case cases[] = {
        {"nothing moved", [](ShadowRoom&) {}, true},
        {"the crate in the cone moved", [](ShadowRoom& r) { r.crate->SetPosition({0.3f, 0.5f, 4}); }, false},
        {"still again", [](ShadowRoom&) {}, true},
        {"the torch turned", [](ShadowRoom& r) { r.eye->SetRotation(engine::Math::Euler(20, 5, 0)); }, false},
        {"a crate outside the cone moved", [](ShadowRoom& r) { r.aside->SetPosition({12, 0.5f, 5}); }, true},
        {"the rug, which casts no shadow, moved", [](ShadowRoom& r) { r.rug->SetPosition({0.6f, 0.02f, 2}); }, true},
    };
    engine::World world;
    ShadowRoom room(world);
    Frames(world, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change(room);
        Frames(world, 1);
        ASSERT_TRUE(renderer.Stats().shadows);
        EXPECT_EQ(renderer.Stats().shadowReused, c.reused);
        EXPECT_EQ(renderer.Stats().shadow.drawCalls > 0, !c.reused);
    }
}

// Two rooms side by side (x 0 to 4 and 4 to 8) with a door between them at z 1.5 to 2.5: a
// crate in the far room is drawn when the view looks through the door, not when the wall
// hides it.
TEST_F(Display, RoomsBehindWallsAreNotDrawn) {
    engine::World world;
    auto* rooms = world.CreateObject("Rooms")->AddComponent<engine::RoomPortals>();
    rooms->rooms = {"Near", "Far"};
    rooms->boxes = {{0, {0, 0, 0}, {4, 3, 4}}, {1, {4, 0, 0}, {8, 3, 4}}};
    rooms->portals = {{0, 1, {3.9f, 0, 1.5f}, {4.1f, 2.1f, 2.5f}}};
    auto* crate = world.CreateObject("Crate")->AddComponent<engine::MeshRenderer>();
    crate->GetTransform().SetPosition({6, 0.5f, 3.5f});
    crate->GetTransform().SetLocalScale({0.5f, 0.5f, 0.5f});
    engine::GameObject* camera = world.CreateObject("Eye");
    camera->AddComponent<engine::Camera>();
    camera->GetTransform().SetPosition({1, 1.5f, 2});
    struct Case {
        const char* name;
        float yaw;  // 90: east, towards the far room
        engine::Vec3 crateAt;
        int drawn;
    };
    const Case cases[] = {
        {"the crate behind the wall", 90, {6, 0.5f, 3.5f}, 0},
        {"the crate in line with the door", 90, {6, 0.5f, 2}, 1},
        {"looking away from the door", -90, {6, 0.5f, 2}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        camera->GetTransform().SetRotation(engine::Math::Euler(0, c.yaw, 0));
        crate->GetTransform().SetPosition(c.crateAt);
        Frames(world, 1);
        EXPECT_EQ(renderer.Stats().lit.objects, c.drawn);
    }
}

// A room with an opening east onto the outside, a crate either outside beyond the opening
// or inside in front of it, in the middle of the view: the outdoor fog (red, thick) covers
// only what stands outside.
TEST_F(Display, OutdoorFogCoversOnlyWhatStandsOutside) {
    struct Case {
        const char* name;
        engine::Vec3 crateAt;
        bool red;
    };
    const Case cases[] = {
        {"the crate outside", {10, 1.5f, 2}, true},
        {"the crate inside", {3, 1.5f, 2}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::World world;
        world.SceneSettings()["render"] = {{"fogDensity", 0.0}, {"outdoorFogColor", "#ff0000"},
                                           {"outdoorFogDensity", 2.0}, {"vignette", 0.0}, {"grain", 0.0}};
        auto* rooms = world.CreateObject("Rooms")->AddComponent<engine::RoomPortals>();
        rooms->rooms = {"Room"};
        rooms->boxes = {{0, {0, -0.2f, 0}, {4, 3, 4}}};
        rooms->portals = {{0, -1, {3.9f, 0, 1}, {4.1f, 2.5f, 3}}};
        auto* crate = world.CreateObject("Crate")->AddComponent<engine::MeshRenderer>();
        crate->GetTransform().SetPosition(c.crateAt);
        crate->GetTransform().SetLocalScale({0.5f, 3, 4});
        engine::GameObject* camera = world.CreateObject("Eye");
        auto* cam = camera->AddComponent<engine::Camera>();
        cam->backgroundColor = engine::Color::Black();
        camera->GetTransform().SetPosition({1, 1.5f, 2});
        camera->GetTransform().SetRotation(engine::Math::Euler(0, 90, 0));
        Frames(world, 1);
        const Picture p = Capture(world, 1);
        ASSERT_FALSE(p.rgb.empty());
        const unsigned char* mid = p.At(p.width / 2, p.height / 2);
        EXPECT_EQ(mid[0] > 150 && mid[1] < 60, c.red) << int(mid[0]) << " " << int(mid[1]) << " " << int(mid[2]);
    }
}

// A room's own lamp against eight nearer lamps in the sealed room next to it: those light
// nothing the camera sees, so they take none of the eight places.
TEST_F(Display, LampsBehindWallsTakeNoPlaceFromTheRoomsOwn) {
    engine::World world;
    auto* rooms = world.CreateObject("Rooms")->AddComponent<engine::RoomPortals>();
    rooms->rooms = {"Near", "Sealed"};
    rooms->boxes = {{0, {0, -0.2f, 0}, {8, 3, 8}}, {1, {-4, -0.2f, 0}, {0, 3, 8}}};
    auto* floor = world.CreateObject("Floor")->AddComponent<engine::MeshRenderer>();
    floor->GetTransform().SetPosition({4, -0.1f, 4});
    floor->GetTransform().SetLocalScale({8, 0.2f, 8});
    auto lamp = [&](engine::Vec3 at) {
        auto* l = world.CreateObject("Lamp")->AddComponent<engine::Light>();
        l->GetTransform().SetPosition(at);
        l->range = 6;
    };
    lamp({7, 2, 7});  // the room's own, in its far corner
    for (int i = 0; i < 8; ++i) lamp({-2, 2, 0.5f + static_cast<float>(i) * 0.9f});
    engine::GameObject* camera = world.CreateObject("Eye");
    camera->AddComponent<engine::Camera>();
    camera->GetTransform().SetPosition({0.5f, 1.6f, 0.5f});
    camera->GetTransform().SetRotation(engine::Math::Euler(20, 45, 0));
    Frames(world, 1);
    EXPECT_EQ(renderer.Stats().lights, 1);
    EXPECT_GE(renderer.Stats().litLights, 1) << "the floor is lit by the room's lamp";
}

// The lamp by the bed is the room's one light besides the torch, and a weak one: with the
// torch off the frame is mostly dark and the lamp's corner (the bed, the bedside table, the
// clock) brighter than the rest without glaring. (The lamp model's own light, at the
// strength its file gives, would light that corner to about 0.57 and the frame to 0.16.)
TEST_F(Display, LampAloneIsAWeakLightInADarkRoom) {
    engine::World world;
    ASSERT_TRUE(world.LoadSceneNow("Sandbox"));
    world.Find("Torch")->SetActive(false);
    Frames(world, 2);
    const Picture p = Capture(world, 1);
    ASSERT_FALSE(p.rgb.empty());
    const double whole = p.Brightness(0, 0, 1, 1);
    const double lamp = p.Brightness(0.45, 0.3, 0.75, 0.65);
    const double left = p.Brightness(0, 0.3, 0.2, 0.65);
    EXPECT_LT(whole, 0.08) << "a dark room";
    EXPECT_LT(lamp, 0.25) << "a weak lamp, no floodlight";
    EXPECT_GT(lamp, left * 2) << "the lamp lights its corner: lamp " << lamp << ", left " << left;
}

TEST_F(Display, CamerasDrawInDepthOrderAndDisabledOnesAreSkipped) {
    engine::World world;
    auto camera = [&](const char* name, float depth, engine::Color clear) {
        auto* c = world.CreateObject(name)->AddComponent<engine::Camera>();
        c->depth = depth;
        c->backgroundColor = clear;
        return c;
    };
    // Created out of order: the highest depth draws last and so covers the others.
    camera("Front", 5, {0, 0, 1, 1});
    camera("Back", -1, {1, 0, 0, 1});
    auto* off = camera("Off", 9, {0, 1, 0, 1});
    off->SetEnabled(false);
    Frames(world, 1);
    Picture p = Capture(world, 1);
    ASSERT_FALSE(p.rgb.empty());
    const unsigned char* c = p.At(p.width / 2, p.height / 2);
    EXPECT_EQ(c[2], 255);
    EXPECT_EQ(c[0], 0);
    EXPECT_EQ(c[1], 0);

    off->SetEnabled(true);
    p = Capture(world, 1);
    c = p.At(p.width / 2, p.height / 2);
    EXPECT_EQ(c[1], 255) << "enabled again, it draws last";
}

TEST_F(Display, CrowdedOrBrokenScenesStillDraw) {
    engine::LogCapture log;
    engine::World world;
    auto* cam = world.CreateObject("Eye")->AddComponent<engine::Camera>();
    cam->GetTransform().SetPosition({0, 1, -4});
    // Twelve lights on one floor: the nearest eight light it.
    auto* floor = world.CreateObject("Floor")->AddComponent<engine::MeshRenderer>();
    floor->mesh = engine::PrimitiveType::Plane;
    for (int i = 0; i < 12; ++i) {
        auto* l = world.CreateObject("Lamp")->AddComponent<engine::Light>();
        l->GetTransform().SetPosition({static_cast<float>(i % 4) - 1.5f, 0.5f, static_cast<float>(i / 4)});
        l->intensity = 0.5f;
    }
    // A model that is not there and an image that is not there.
    auto* broken = world.CreateObject("Broken")->AddComponent<engine::MeshRenderer>();
    broken->model = "Missing";
    broken->material.pattern = engine::SurfacePattern::Image;
    broken->material.image = "textures/Missing.png";
    broken->GetTransform().SetPosition({0, 0.5f, 0});
    // A mirrored box and a shadow casting spot light looking at all of it.
    auto* mirrored = world.CreateObject("Mirrored")->AddComponent<engine::MeshRenderer>();
    mirrored->GetTransform().SetLocalScale({-1, 1, 1});
    mirrored->GetTransform().SetPosition({1.5f, 0.5f, 0});
    auto* spot = world.CreateObject("Spot")->AddComponent<engine::Light>();
    spot->type = engine::LightType::Spot;
    spot->shadows = true;
    spot->GetTransform().SetPosition({0, 3, -3});
    spot->GetTransform().LookAt({0, 0, 0});

    Frames(world, 2);
    const Picture p = Capture(world, 8);  // more than this small window needs; still drawn
    ASSERT_FALSE(p.rgb.empty());
    EXPECT_EQ(p.width, window.DrawableWidth() * 8);
    EXPECT_EQ(renderer.Stats().lights, 8);
    EXPECT_TRUE(renderer.Stats().shadows);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "model 'Missing' does not exist"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "textures/Missing.png"));
    const double lit = p.Brightness(0, 0.5, 1, 1);
    for (auto* l : world.FindObjectsOfType<engine::Light>()) l->SetEnabled(false);
    const double unlit = Capture(world, 1).Brightness(0, 0.5, 1, 1);
    EXPECT_GT(lit, unlit * 2) << "the floor is lit: " << lit << " against " << unlit;
}

TEST_F(Display, ImagePatternShowsTheFile) {
    // A red picture, written the way the game writes its screenshots.
    const std::string image = dir.File("red.png");
    const unsigned char red[4 * 3] = {200, 20, 20, 200, 20, 20, 200, 20, 20, 200, 20, 20};
    ASSERT_TRUE(stbi_write_png(image.c_str(), 2, 2, 3, red, 6));
    engine::World world;
    auto* cam = world.CreateObject("Eye")->AddComponent<engine::Camera>();
    cam->GetTransform().SetPosition({0, 0, -1});
    auto* wall = world.CreateObject("Wall")->AddComponent<engine::MeshRenderer>();
    wall->mesh = engine::PrimitiveType::Quad;
    wall->GetTransform().SetLocalScale({4, 4, 1});
    wall->material.pattern = engine::SurfacePattern::Image;
    wall->material.image = image;
    wall->material.smoothness = 0;  // no highlight: the light is straight behind the eye
    auto* sun = world.CreateObject("Sun")->AddComponent<engine::Light>();
    sun->type = engine::LightType::Directional;
    sun->intensity = 2;  // shining along +Z, onto the quad's front
    Frames(world, 1);
    const Picture p = Capture(world, 1);
    ASSERT_FALSE(p.rgb.empty());
    const unsigned char* c = p.At(p.width / 2, p.height / 2);
    EXPECT_GT(c[0], 3 * c[1]) << int(c[0]) << " " << int(c[1]) << " " << int(c[2]);
    EXPECT_GT(c[0], 60);
}

// The failure dialog's emblem is a picture from assets/sprites, not the blank square of old.
TEST_F(Display, ImageSpritesShowTheirPicture) {
    engine::World world;
    auto* cam = world.CreateObject("Eye")->AddComponent<engine::Camera>();
    cam->backgroundColor = {0.2f, 0.4f, 0.8f, 1};
    cam->clearFlags = engine::CameraClearFlags::SolidColor;
    engine::GameObject* canvas = world.CreateObject("Canvas");
    canvas->AddComponent<engine::Canvas>();
    canvas->AddComponent<engine::RectTransform>();
    engine::GameObject* logo = world.CreateObject("Logo", &canvas->GetTransform());
    auto* rect = logo->AddComponent<engine::RectTransform>();
    rect->sizeDelta = {1080, 1080};  // 180 x 180 pixels in the middle of the window
    logo->AddComponent<engine::Image>()->sprite = "HagwenFace";
    Frames(world, 1);
    const Picture p = Capture(world, 1);
    ASSERT_FALSE(p.rgb.empty());
    EXPECT_LT(p.Brightness(0.4, 0.2, 0.6, 0.8), 0.5) << "a dark emblem, not a white square";
    int glints = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (p.At(x, y)[0] > 150 && p.At(x, y)[1] < 60 && p.At(x, y)[2] < 60) ++glints;
    EXPECT_GT(glints, 4) << "the red eyes";
    // Its clear corners show what lies behind: the camera's blue.
    const unsigned char* corner = p.At(p.width / 2 - 86, p.height / 2 - 86);
    EXPECT_GT(corner[2], 150);
    EXPECT_LT(corner[0], 80);
}

TEST_F(Display, LosingFocusLetsGoOfEverythingHeld) {
    engine::World world;
    auto* input = world.AddSystem(std::make_unique<engine::InputSystem>());
    auto source = std::make_unique<engine::SdlInputSource>();
    engine::SdlInputSource* sdl = source.get();
    input->SetSource(std::move(source));

    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_W;
    SDL_PushEvent(&key);
    window.PumpEvents(sdl);
    world.Tick(1 / 60.f);
    ASSERT_TRUE(input->State().GetKey(engine::Key::W));
    EXPECT_TRUE(window.Active());

    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&focus);
    window.PumpEvents(sdl);
    EXPECT_FALSE(window.Active()) << "the main loop suspends the game while this is false";
    EXPECT_FALSE(engine::Cursor::Locked());
    world.Tick(1 / 60.f);
    EXPECT_FALSE(input->State().GetKey(engine::Key::W)) << "the key-up happened elsewhere; it must not stick";
    EXPECT_TRUE(input->State().GetKeyUp(engine::Key::W));

    focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    SDL_PushEvent(&focus);
    window.PumpEvents(sdl);
    EXPECT_TRUE(window.Active());
}

// Sends the window to the background on its third frame and notes what the game saw.
class FocusProbe : public engine::Component {
public:
    int frames = 0;
    int framesWhileSuspended = 0;
    float longestFrame = 0;
    std::thread comeBack;
    void Update() override {
        ++frames;
        if (engine::AudioSystem::Of(GetWorld())->Suspended()) ++framesWhileSuspended;
        if (frames > 1) longestFrame = std::max(longestFrame, Time().unscaledDeltaTime);
        if (frames == 3) {
            SDL_Event e{};
            e.type = SDL_WINDOWEVENT;
            e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
            SDL_PushEvent(&e);
            // Someone clicks the window again half a second later.
            comeBack = std::thread([] {
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                SDL_Event back{};
                back.type = SDL_WINDOWEVENT;
                back.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
                SDL_PushEvent(&back);
            });
        }
    }
};

TEST(WindowLoop, BackgroundSuspendsFramesTimeAndSoundUntilFocusReturns) {
    engine::Log::SetConsole(false);
    game::RegisterGameTypes();
    engine::World world;
    world.AddSystem(std::make_unique<engine::InputSystem>());
    auto output = std::make_unique<engine::RecordingAudioOutput>();
    engine::RecordingAudioOutput* sound = output.get();
    world.AddSystem(std::make_unique<engine::AudioSystem>(std::move(output)));
    auto* probe = world.CreateObject("Probe")->AddComponent<FocusProbe>();
    app::WindowRunOptions options;
    options.width = 160;
    options.height = 90;
    options.vsync = false;
    options.frames = 8;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(app::RunWindowed(world, options), 0);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (probe->comeBack.joinable()) probe->comeBack.join();

    EXPECT_EQ(probe->frames, 8) << "the frames after focus came back still run";
    EXPECT_GE(elapsed, 0.5) << "the loop waited for focus";
    EXPECT_EQ(probe->framesWhileSuspended, 0);
    EXPECT_EQ(sound->SuspendChanges(), 2) << "sound paused once and resumed once";
    EXPECT_FALSE(sound->Suspended());
    EXPECT_LT(probe->longestFrame, 0.3f) << "the time away is not one long frame";
    EXPECT_LT(world.GetTime().gameTime, 0.3) << "game time stood still while away";
}

// The executable's own capture option, as the checks of later scenes use it.
TEST_F(Display, CommandLineScreenshotWritesThePicture) {
    const std::string shot = dir.File("cli.png");
    const std::string command = std::string(WH_GAME_BINARY) + " --scene Sandbox --frames 3 --size 256x144" +
                                " --no-vsync --fps-cap 0 --data-dir " + dir.Path() + " --screenshot " + shot +
                                " --screenshot-scale 2 > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const Picture p = Picture::Load(shot);
    EXPECT_EQ(p.width, 512);
    EXPECT_EQ(p.height, 288);
}

}  // namespace
