/*
 * Gives display tests a real window and renderer, and pictures they can measure. SetUp opens the
 * window before the renderer starts; a test then steps its world with Frames or Capture, and
 * Capture reads the written file back as a Picture.
 */
#pragma once
// What the display tests share: a window with the renderer, frames drawn through it, and
// captured pictures read back. Needs a display (the CTest entry runs under xvfb-run -a).
#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/Window.h"
#include "game/GameTypes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdio>
#include <string>
#include <vector>

namespace display_support {

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;

    // Asks stb_image for 3 channels whatever the file holds, which the indexing in At relies on. A
    // failed load leaves rgb empty.
    static Picture Load(const std::string& path) {
        Picture p;
        int n = 0;
        unsigned char* data = stbi_load(path.c_str(), &p.width, &p.height, &n, 3);
        if (data) {
            p.rgb.assign(data, data + static_cast<std::size_t>(p.width) * p.height * 3);
            stbi_image_free(data);
        }
        return p;
    }
    // Row 0 is the top. There is no bounds check, so x and y must lie inside the picture.
    const unsigned char* At(int x, int y) const { return &rgb[(static_cast<std::size_t>(y) * width + x) * 3]; }
    // Mean brightness 0..1 of a rectangle given in fractions of the picture.
    double Brightness(double x0, double y0, double x1, double y1) const {
        double sum = 0;
        int count = 0;
        // The end is excluded: 0.25 to 0.5 of a width of 320 covers columns 80 to 159.
        for (int y = static_cast<int>(y0 * height); y < static_cast<int>(y1 * height); ++y)
            for (int x = static_cast<int>(x0 * width); x < static_cast<int>(x1 * width); ++x, ++count) {
                const unsigned char* p = At(x, y);
                sum += (0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2]) / 255.0;
            }
        // A rectangle that covers no pixel gives 0 rather than a division by zero.
        return count ? sum / count : 0;
    }
};

class Display : public testing::Test {
protected:
    // The window's size; a fixture may pick another in its constructor.
    int width = 320;
    int height = 180;

    static void SetUpTestSuite() {
        engine::Log::SetConsole(false);
        game::RegisterGameTypes();
    }
    // Runs after the fixture's constructor, so a size chosen there reaches the window.
    void SetUp() override {
        engine::Application::SetHeadless(false);
        engine::WindowOptions options;
        options.width = width;
        options.height = height;
        options.vsync = false;
        std::string error;
        ASSERT_TRUE(window.Open(options, &error)) << error << " (is there a display? run under xvfb-run -a)";
        ASSERT_TRUE(renderer.Init(&error)) << error;
        engine::ScreenCapture::TakeRequests();
    }
    // Drops unserved requests so they don't carry over into the next test.
    void TearDown() override { engine::ScreenCapture::TakeRequests(); }

    void Frames(engine::World& world, int n) {
        for (int i = 0; i < n; ++i) {
            window.PumpEvents(nullptr);
            world.Tick(1 / 60.f);
            renderer.RenderFrame(world, window);
            window.Swap();
        }
    }
    Picture Capture(engine::World& world, int superSize) {
        const std::string path = dir.File("capture.png");
        // Removes the previous picture first, so a failed capture can't pass for a new one.
        std::remove(path.c_str());
        engine::ScreenCapture::CaptureScreenshot(path, superSize);
        // The request is served while a frame is drawn, so the world also advances by one tick.
        Frames(world, 1);
        return Picture::Load(path);
    }

    testing_support::TempDir dir;
    engine::Window window;
    // Declared after window, so it is destroyed first, while the window still exists.
    engine::Renderer renderer;
};

}  // namespace display_support
