#pragma once
// Building blocks of the UI suites: a rect-transformed object, and a fixture that starts and
// ends each test with no on-screen keyboard open and the console log quiet.
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/ui/Layout.h"
#include "engine/ui/TouchScreenKeyboard.h"

#include <gtest/gtest.h>

namespace testing_support {

// An object under `parent` whose RectTransform (pivot at its lower left) has these anchors,
// position and size.
inline engine::GameObject* RectObject(engine::World& world, const char* name, engine::GameObject* parent,
                                      engine::Vec2 anchorMin, engine::Vec2 anchorMax, engine::Vec2 position,
                                      engine::Vec2 size) {
    engine::GameObject* o = world.CreateObject(name, &parent->GetTransform());
    auto* rt = o->AddComponent<engine::RectTransform>();
    rt->anchorMin = anchorMin;
    rt->anchorMax = anchorMax;
    rt->pivot = {0, 0};
    rt->anchoredPosition = position;
    rt->sizeDelta = size;
    return o;
}

// The keyboard is shared by every world, so one left open would reach into the next test.
class NoKeyboardTest : public testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetConsole(false);
        engine::TouchScreenKeyboard::CloseAll();
    }
    void TearDown() override {
        engine::TouchScreenKeyboard::CloseAll();
        engine::Log::SetConsole(true);
    }
};

}  // namespace testing_support
