// Needs a display: run under `xvfb-run -a` (the CTest entry does). Draws particle effects
// in front of a camera and checks what they add to the picture and what the renderer counts.
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/platform/Application.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"

#include "DisplaySupport.h"

namespace {

using display_support::Display;

class ParticleDisplay : public Display {
protected:
    // A black room: a camera at the origin looking along +Z and a cloud of white spots 4 m
    // ahead, not yet playing.
    engine::ParticleSystem* Cloud(engine::World& world, engine::ParticleBlend blend) {
        auto* cam = world.CreateObject("Eye")->AddComponent<engine::Camera>();
        cam->backgroundColor = engine::Color::Black();
        engine::GameObject* o = world.CreateObject("Cloud");
        o->GetTransform().SetPosition(engine::Vec3(0, 0, 4));
        o->SetActive(false);  // wakes once set up
        auto* e = o->AddComponent<engine::ParticleSystem>();
        e->playOnAwake = false;
        e->shape = engine::ParticleShape::Sphere;
        e->radius = 0.6f;
        e->startSpeed = 0;
        e->startLifetime = 100;
        e->startSize = 0.35f;
        e->emissionRate = 0;
        e->bursts = {{0, 200}};
        e->lit = false;
        e->blend = blend;
        o->SetActive(true);
        return e;
    }
};

TEST_F(ParticleDisplay, APlayingEffectBrightensThePictureInOneDrawAndHidesBehindWalls) {
    for (engine::ParticleBlend blend : {engine::ParticleBlend::Alpha, engine::ParticleBlend::Additive}) {
        SCOPED_TRACE(engine::EnumName(blend));
        engine::World world;
        engine::ParticleSystem* cloud = Cloud(world, blend);
        Frames(world, 2);
        const double before = Capture(world, 1).Brightness(0.4, 0.4, 0.6, 0.6);
        EXPECT_EQ(renderer.Stats().particles.drawCalls, 0);

        cloud->Play();
        Frames(world, 2);
        const display_support::Picture p = Capture(world, 1);
        const double after = p.Brightness(0.4, 0.4, 0.6, 0.6);
        EXPECT_GT(after, before + 0.1) << "before " << before << ", after " << after;
        EXPECT_LT(p.Brightness(0, 0, 0.1, 0.1), 0.02) << "the corners stay dark";
        EXPECT_EQ(renderer.Stats().particles.drawCalls, 1) << "one draw for the whole effect";
        EXPECT_EQ(renderer.Stats().particles.objects, 200);
        EXPECT_EQ(renderer.Stats().shadow.objects, 0) << "particles cast no shadow";

        // A wall between the camera and the cloud: drawn after the opaque pass and depth
        // tested, the particles do not show through.
        engine::GameObject* wall = world.CreateObject("Wall");
        wall->GetTransform().SetPosition(engine::Vec3(0, 0, 2));
        wall->GetTransform().SetLocalScale(engine::Vec3(3, 3, 0.1f));
        wall->AddComponent<engine::MeshRenderer>()->material.color = engine::Color::Black();
        Frames(world, 1);
        EXPECT_LT(Capture(world, 1).Brightness(0.4, 0.4, 0.6, 0.6), before + 0.02);
        world.Destroy(wall);

        // Behind the camera: culled by its bounds, not drawn.
        cloud->GetTransform().SetPosition(engine::Vec3(0, 0, -6));
        cloud->simulationSpace = engine::ParticleSpace::Local;
        Frames(world, 1);
        EXPECT_EQ(renderer.Stats().particles.drawCalls, 0);
        EXPECT_EQ(renderer.Stats().particles.culled, 1);
    }
}

TEST_F(ParticleDisplay, AlphaBlendedSpotsLayerBackToFront) {
    // Two spots on the camera's axis: a dark one near, a bright one far. Sorted back to
    // front, the near dark one covers the bright one; drawn in emission order (the bright
    // one last), the bright one would cover it.
    engine::World world;
    engine::ParticleSystem* cloud = Cloud(world, engine::ParticleBlend::Alpha);
    cloud->simulationSpace = engine::ParticleSpace::World;
    cloud->bursts = {};
    Frames(world, 1);
    cloud->startColor = engine::Color(0.05f, 0.05f, 0.05f, 1);
    cloud->shape = engine::ParticleShape::Point;
    cloud->startSize = 1.5f;
    cloud->GetTransform().SetPosition(engine::Vec3(0, 0, 3));
    cloud->Emit(1);
    cloud->startColor = engine::Color::White();
    cloud->GetTransform().SetPosition(engine::Vec3(0, 0, 5));
    cloud->Emit(1);
    Frames(world, 1);
    const display_support::Picture p = Capture(world, 1);
    EXPECT_LT(p.Brightness(0.48, 0.48, 0.52, 0.52), 0.15) << "the near dark spot is in front";
}

TEST_F(ParticleDisplay, AnEffectWithASpriteShowsItsPictureUpright) {
    // One large particle with the emblem's picture over a blue clear colour: its red eyes
    // show, the right way up, and its clear corners let the blue through.
    engine::World world;
    engine::ParticleSystem* cloud = Cloud(world, engine::ParticleBlend::Alpha);
    engine::Camera::Main(world)->backgroundColor = {0.2f, 0.4f, 0.8f, 1};
    cloud->bursts = {};
    cloud->shape = engine::ParticleShape::Point;
    cloud->startSize = 3;
    cloud->texture = "HagwenFace";
    cloud->Emit(1);
    Frames(world, 1);
    const display_support::Picture p = Capture(world, 1);
    ASSERT_FALSE(p.rgb.empty());
    int glints = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (p.At(x, y)[0] > 150 && p.At(x, y)[1] < 60 && p.At(x, y)[2] < 60) ++glints;
    EXPECT_GT(glints, 4) << "the red eyes";
    // Upright: the pale chin below the middle, the dark hair above it.
    const double chin = p.Brightness(0.45, 0.58, 0.55, 0.66), hair = p.Brightness(0.45, 0.34, 0.55, 0.42);
    EXPECT_GT(chin, hair * 1.5) << "chin " << chin << ", hair " << hair;
    const unsigned char* corner = p.At(p.width / 2 - static_cast<int>(p.height * 0.31), static_cast<int>(p.height * 0.2));
    EXPECT_GT(corner[2], 150) << "the picture's clear corner shows the blue behind";
}

}  // namespace
