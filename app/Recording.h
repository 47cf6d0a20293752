#pragma once
// Recorded runs: every input a run's source reported, frame by frame, with the frame's time
// and a digest of the world after it, plus what the run started from (scene, seed, screen,
// the data folder's files, the date). Played back headless, the same recording ends in the
// same state; a digest that differs names the first frame where the run went its own way.
//
// The file is text, one item a line, strings hex-encoded and numbers as hex floats so
// nothing is lost in writing:
//   wronghouse-recording 1
//   scene 47616d65506c6179          seed 1          clock UTC_TICKS OFFSET_TICKS
//   file 70726566732e6a736f6e HEX   (a data-folder file as it was at the start)
//   key W 1 | mouse 0 1 | pad 3 0 | pointer X Y | touch ID X Y PHASE | text HEX
//   axis HEXNAME VALUE|clear | button HEXNAME 1 | command HEXLINE | cursor 1 | screen W H HZ
//   frame DT DIGEST                 (ends a frame: the events above it were its input)
//   end SHA256                      (the hash of the end state's dump)
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Clock.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace app {

// The data-folder files a run reads at its start.
const std::vector<std::string>& RecordedDataFiles();

// A 64-bit digest of what can be seen of the world after a frame: the time, and every
// object's active flag, place and turn. Cheap enough for every frame.
std::uint64_t FrameDigest(const engine::World& world);

// The SHA-256 of the world's dump (the scene file a run would write at its end).
std::string EndStateHash(const engine::World& world);

struct RecordedStart {
    std::string scene;
    std::uint64_t seed = 1;
    std::int64_t clockUtcTicks = 0;
    std::int64_t clockOffsetTicks = 0;
    std::map<std::string, std::string> files;  // data-folder file name -> bytes
};

// The date a recorded run (and its replay) sees: it starts where the recording started and
// moves with the frames' times, never with the machine's clock.
class PinnedClock {
public:
    PinnedClock(std::int64_t utcTicks, std::int64_t offsetTicks) : clock_(utcTicks, offsetTicks), scope_(clock_) {}
    void Advance(float dt) { clock_.Advance(dt); }

private:
    engine::ManualClock clock_;
    engine::ScopedClock scope_;
};

// Writes a recording as the run goes: wraps the run's input source, sees what it reports,
// and ends each frame with its time and digest. Each frame is flushed, so a run that is
// killed still leaves the frames it played.
class Recorder : public engine::InputObserver {
public:
    // False (with `error`) when the file cannot be opened.
    // The run's date is pinned to `clock`, which each frame moves on (not owned).
    bool Open(const std::string& path, const RecordedStart& start, PinnedClock& clock, std::string* error);
    ~Recorder() override;

    // The source whose reports are recorded (nullptr: a run without input).
    std::unique_ptr<engine::InputSource> Wrap(std::unique_ptr<engine::InputSource> inner);
    void EndFrame(float dt, const engine::World& world);
    // The end hash; false when the file could not be finished.
    bool Close(const engine::World& world);

    void OnKey(engine::Key key, bool down) override;
    void OnMouseButton(int button, bool down) override;
    void OnPadButton(engine::PadButton button, bool down) override;
    void OnPointer(engine::Vec2 position) override;
    void OnTouch(int fingerId, engine::Vec2 position, engine::TouchPhase phase) override;
    void OnText(std::string_view text) override;
    void OnAxis(std::string_view name, std::optional<float> value) override;
    void OnButton(std::string_view name, bool down) override;
    void OnCommand(std::string_view line) override;
    // Whether the mouse is captured for looking, noted when it changes.
    void NoteCursor(bool locked);

private:
    void Line(const std::string& line);
    std::FILE* file_ = nullptr;
    std::string path_;
    PinnedClock* clock_ = nullptr;
    int lastWidth_ = -1, lastHeight_ = -1, lastRate_ = -1;
    bool failed_ = false;
    int cursorLocked_ = 0;  // as every run starts: not captured
};

struct RecordedFrame {
    float dt = 0;
    std::uint64_t digest = 0;
    std::vector<std::string> events;  // the lines, applied in order
    int width = -1, height = -1, rate = -1;  // the screen, when it changed before this frame
};

struct Recording {
    RecordedStart start;
    std::vector<RecordedFrame> frames;
    std::string endHash;  // empty when the recorded run did not end normally
};

// Nullopt (with `error` naming the line) when the file cannot be read or is malformed.
std::optional<Recording> ReadRecording(const std::string& path, std::string* error);

// Reports a recorded frame's events into the state, in their order.
class ReplaySource : public engine::InputSource {
public:
    explicit ReplaySource(const Recording& recording) : recording_(recording) {}
    // The frame whose events the next Poll reports.
    void SetFrame(std::size_t frame) { frame_ = frame; }
    void Poll(const engine::World& world, double realTime, engine::InputState& state) override;

private:
    const Recording& recording_;
    std::size_t frame_ = 0;
};

}  // namespace app
