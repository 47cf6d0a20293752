#include "game/frontend/TakeScreenshot.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/render/ScreenCapture.h"

#include <sys/stat.h>

#include <climits>

namespace {
const char* const IndexKey = "ScreenshotIndex";

bool IsDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
}  // namespace

std::string TakeScreenshot::DefaultCapturePath() {
    const std::string& data = engine::Application::PersistentDataPath();
    return (data.empty() ? std::string("Screenshots") : engine::Files::Join(data, "Screenshots")) + "/";
}

void TakeScreenshot::Start() {
    if (resetIndex) engine::PlayerPrefs::SetInt(IndexKey, 0);
    if (!customPath.empty() && !IsDirectory(customPath)) {
        std::string error;
        if (!engine::Files::MakeDirs(customPath, &error))
            engine::Log::Error("Screenshot folder {} cannot be made: {}", customPath, error);
    }
    // Numbers start at 1: a stored number below that (edited or damaged) would name files
    // such as Screenshot_-5.png, so the numbering starts again.
    const int stored = engine::PlayerPrefs::GetInt(IndexKey, 0);
    if (stored < 0) engine::Log::Warning("\"{}\" holds {}; screenshots are numbered from 1", IndexKey, stored);
    index = stored > 0 ? stored : 1;
}

void TakeScreenshot::Update() {
    if (!controlable) return;
    using engine::Input;
    using engine::Key;
    engine::Transform& t = GetTransform();
    const float step = moveSpeed * Time().deltaTime;
    const Input input = Input::Of(GetWorld());
    const bool fast = input.GetKey(Key::LeftShift);
    if (input.GetKey(Key::W)) t.Translate(engine::Math::Forward * (fast ? 4 * step : step));
    if (input.GetKey(Key::S)) t.Translate(-engine::Math::Forward * (fast ? 4 * step : step));
    if (input.GetKey(Key::A))
        t.Translate(-engine::Math::Right * step);
    else if (input.GetKey(Key::D))
        t.Translate(engine::Math::Right * step);
}

void TakeScreenshot::LateUpdate() {
    if (!engine::Input::Of(GetWorld()).GetKeyDown(engine::Key::L)) return;
    const int number = index;
    engine::ScreenCapture::CaptureScreenshot(customPath + imageName + std::to_string(number) + ".png", resolution);
    engine::Log::Warning("Screenshot saved: " + customPath + " --- " + imageName + std::to_string(number));
    if (index < INT_MAX) ++index;  // the highest number is reused rather than overflowed
    // Kept at once as well as at quit: after a crash the next run would otherwise
    // number its pictures over the ones already taken.
    engine::PlayerPrefs::SetInt(IndexKey, index);
}

void TakeScreenshot::OnApplicationQuit() { engine::PlayerPrefs::SetInt(IndexKey, index); }
