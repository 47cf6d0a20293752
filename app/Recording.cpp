/*
 * Writes a run's inputs to a text file and reads such a file back to feed them to a later run.
 * While recording, a wrapped input source makes the recorder the state's observer during each
 * poll, so each report becomes a line, and EndFrame closes the group with the frame's time and
 * digest. ReadRecording checks the lines and groups them into frames, and ReplaySource turns one
 * frame's lines back into calls on the input state. The replay unpacks words on the strength of
 * the reader's checks, so a change to a line's form has to be made in writer, reader and replay
 * together.
 */
#include "app/Recording.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Cursor.h"
#include "engine/platform/Files.h"
#include "engine/platform/Hash.h"
#include "engine/render/Screen.h"
#include "engine/scene/SceneIO.h"
#include "engine/ui/ScriptInputSource.h"

#include <cerrno>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace app {

namespace {

std::string Hex(std::string_view bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    // The bytes are taken as unsigned: a signed char of 0x80 or more would shift to a negative
    // index into digits. Byte 0x4a gives digits[4] and digits[10], "4a".
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Undoes Word: "-" gives an empty string, which is a valid result, while nullopt means malformed
// text. Two digits make a byte, so an odd length is refused, and so is an upper-case digit, since
// Hex writes lower case.
std::optional<std::string> Unhex(std::string_view hex) {
    if (hex == "-") return std::string();
    if (hex.size() % 2) return std::nullopt;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::string out;
    out.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        // "4a" has hi 4 and lo 10, so 4 * 16 + 10 = 74, the byte Hex started from.
        out += static_cast<char>(hi * 16 + lo);
    }
    return out;
}

// An empty string is "-" so every item stays one word.
std::string Word(std::string_view bytes) { return bytes.empty() ? std::string("-") : Hex(bytes); }

// Hex floats: exact both ways.
std::string Exact(double v) {
    // %a writes the binary value itself, so 0.5 becomes "0x1p-1" and strtod reads back the same
    // bits. Floats passed in widen to double without loss, and casting back on replay restores
    // them.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%a", v);
    return buffer;
}

std::optional<double> ParseExact(const std::string& word) {
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(word.c_str(), &end);
    // The whole word must be used up, so "1.5x" is refused, and errno catches values out of
    // double's range. errno is cleared first because strtod sets it on failure but never resets
    // it.
    if (word.empty() || end != word.c_str() + word.size() || errno != 0) return std::nullopt;
    return v;
}

std::optional<long long> ParseInt(const std::string& word) {
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(word.c_str(), &end, 10);
    if (word.empty() || end != word.c_str() + word.size() || errno != 0) return std::nullopt;
    return v;
}

// Splits at any run of whitespace. This works because free text is hex-encoded before it is
// written, so a space inside a name cannot split a word.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// Stands between the input system and the real source. It owns the inner source but only refers to
// the recorder, which must therefore outlive the last poll.
class RecordingSource : public engine::InputSource {
public:
    RecordingSource(std::unique_ptr<engine::InputSource> inner, Recorder& recorder)
        : inner_(std::move(inner)), recorder_(recorder) {}
    void Poll(const engine::World& world, double realTime, engine::InputState& state) override {
        if (inner_) {
            // The observer is attached just for the inner poll, so what other code sets on the
            // state at other times is not recorded as input.
            state.SetObserver(&recorder_);
            inner_->Poll(world, realTime, state);
            state.SetObserver(nullptr);
        }
        // Whether the mouse looks around is the window's (or the autoplay player's) doing.
        recorder_.NoteCursor(engine::Cursor::Locked());
    }

private:
    std::unique_ptr<engine::InputSource> inner_;
    Recorder& recorder_;
};

// Folds bytes into h one at a time, so the result depends on their order as well as their values.
// Callers chain calls through the same h.
void Mix(std::uint64_t& h, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        h ^= bytes[i];
        h *= 1099511628211ULL;
    }
}

// Hashes the value's bytes in memory, so it suits plain types without padding. Changing a field's
// type changes the digest, and recordings made before would no longer match.
template <typename T>
void MixValue(std::uint64_t& h, const T& v) {
    Mix(h, &v, sizeof v);
}

}  // namespace

// StartOf saves these files and RestoreFiles puts them back or removes them. A file that a run
// reads at its start but that is not listed here would differ between a recording and its replay.
const std::vector<std::string>& RecordedDataFiles() {
    static const std::vector<std::string> files{"prefs.json", "SavedGame.json", "notifications.json"};
    return files;
}

std::uint64_t FrameDigest(const engine::World& world) {
    std::uint64_t h = 14695981039346656037ULL;
    const engine::TimeState& time = world.GetTime();
    MixValue(h, time.gameTime);
    MixValue(h, time.timeScale);
    MixValue(h, time.frameCount);
    // Objects are mixed in the world's order, so the same objects in another order give another
    // digest.
    for (const auto& object : world.Objects()) {
        const engine::Transform& t = object->GetTransform();
        const engine::Vec3 p = t.LocalPosition();
        const engine::Quat q = t.LocalRotation();
        const bool active = object->ActiveSelf();
        Mix(h, object->Name().data(), object->Name().size());
        MixValue(h, active);
        // Floats are compared by their bits with no tolerance: the smallest drift in a position
        // shows up, and 0 and -0 count as different.
        const float values[] = {p.x, p.y, p.z, q.x, q.y, q.z, q.w};
        Mix(h, values, sizeof values);
    }
    return h;
}

// Gives an empty string when no hash could be made.
std::string EndStateHash(const engine::World& world) {
    return engine::Sha256Hex(engine::SceneIO::DumpScene(world).dump()).value_or("");
}

// ---------------------------------------------------------------- writing

bool Recorder::Open(const std::string& path, const RecordedStart& start, PinnedClock& clock, std::string* error) {
    // The clock is kept by pointer and moved on by EndFrame, so it must stay alive for as long as
    // frames are recorded.
    clock_ = &clock;
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
        if (error) *error = std::strerror(errno);
        return false;
    }
    path_ = path;
    // The reader insists that this line comes first and matches exactly, so a change of format
    // needs a new number both here and there.
    Line("wronghouse-recording 1");
    Line("scene " + Word(start.scene));
    Line("seed " + std::to_string(start.seed));
    Line("clock " + std::to_string(start.clockUtcTicks) + " " + std::to_string(start.clockOffsetTicks));
    // Names and contents are both hex-encoded, so files with line breaks still fit on one line. An
    // empty file is written as "-".
    for (const auto& [name, bytes] : start.files) Line("file " + Word(name) + " " + Word(bytes));
    std::fflush(file_);
    return !failed_;
}

// Covers runs that never reach Close. Their file has no end line, which the reader accepts and
// leaves as an empty endHash.
Recorder::~Recorder() {
    if (file_) std::fclose(file_);
}

std::unique_ptr<engine::InputSource> Recorder::Wrap(std::unique_ptr<engine::InputSource> inner) {
    return std::make_unique<RecordingSource>(std::move(inner), *this);
}

// Every item passes through here. Once the file is closed, or if it was never opened, lines are
// dropped; a failed write is remembered in failed_, so callers need not check each line.
void Recorder::Line(const std::string& line) {
    if (!file_) return;
    if (std::fputs(line.c_str(), file_) < 0 || std::fputc('\n', file_) < 0) failed_ = true;
}

// Call once after each tick, with the dt the tick was given. Input lines written since the last
// call become this frame's events, because the frame line ends the group.
void Recorder::EndFrame(float dt, const engine::World& world) {
    // The screen the frame was laid out for (a window can be resized while recording).
    const int w = engine::Screen::Width(), h = engine::Screen::Height(), r = engine::Screen::RefreshRate();
    char digest[32];
    std::snprintf(digest, sizeof digest, "%016" PRIx64, FrameDigest(world));
    // The last sizes start at -1, so the first frame always gets a screen line. It goes before the
    // frame line, or the reader would give it to the following frame.
    if (w != lastWidth_ || h != lastHeight_ || r != lastRate_)
        Line("screen " + std::to_string(w) + " " + std::to_string(h) + " " + std::to_string(r));
    lastWidth_ = w;
    lastHeight_ = h;
    lastRate_ = r;
    Line("frame " + Exact(dt) + " " + digest);
    // The date moves after the frame has run, as in Replay. Moving it before the tick in one of
    // them would show game code a different date in the same frame.
    if (clock_) clock_->Advance(dt);
    if (file_ && std::fflush(file_) != 0) failed_ = true;
}

bool Recorder::Close(const engine::World& world) {
    if (!file_) return false;
    // The world is hashed as it stands now, so it must have reached the state a replay hashes; the
    // headless run calls Quit first, and Replay does too.
    Line("end " + EndStateHash(world));
    const bool ok = !failed_ && std::fclose(file_) == 0;
    file_ = nullptr;
    return ok;
}

void Recorder::OnKey(engine::Key key, bool down) {
    Line("key " + std::string(engine::KeyName(key)) + (down ? " 1" : " 0"));
}
void Recorder::OnMouseButton(int button, bool down) {
    Line("mouse " + std::to_string(button) + (down ? " 1" : " 0"));
}
// Pad buttons are stored by their enum number, so reordering the enum changes what existing
// recordings press.
void Recorder::OnPadButton(engine::PadButton button, bool down) {
    Line("pad " + std::to_string(static_cast<int>(button)) + (down ? " 1" : " 0"));
}
void Recorder::OnPointer(engine::Vec2 p) { Line("pointer " + Exact(p.x) + " " + Exact(p.y)); }
void Recorder::OnTouch(int fingerId, engine::Vec2 p, engine::TouchPhase phase) {
    Line("touch " + std::to_string(fingerId) + " " + Exact(p.x) + " " + Exact(p.y) + " " +
         std::to_string(static_cast<int>(phase)));
}
void Recorder::OnText(std::string_view text) { Line("text " + Word(text)); }
// No value means the axis was released, which is different from holding it at zero: the first
// writes "clear", the second "0x0p+0".
void Recorder::OnAxis(std::string_view name, std::optional<float> value) {
    Line("axis " + Word(name) + " " + (value ? Exact(*value) : std::string("clear")));
}
void Recorder::OnButton(std::string_view name, bool down) { Line("button " + Word(name) + (down ? " 1" : " 0")); }
void Recorder::OnCommand(std::string_view line) { Line("command " + Word(line)); }
void Recorder::NoteCursor(bool locked) {
    // Called on every poll, but a line is written just for a change. The field starts at 0, so a
    // run that never captures the mouse has no cursor lines.
    if (cursorLocked_ == static_cast<int>(locked)) return;
    cursorLocked_ = locked;
    Line(locked ? "cursor 1" : "cursor 0");
}

// ---------------------------------------------------------------- reading

std::optional<Recording> ReadRecording(const std::string& path, std::string* error) {
    auto fail = [&](int line, const std::string& why) -> std::optional<Recording> {
        if (error) *error = line > 0 ? path + ":" + std::to_string(line) + ": " + why : path + ": " + why;
        return std::nullopt;
    };
    std::string readError;
    const auto text = engine::Files::ReadAll(path, &readError);
    if (!text) return fail(0, readError);
    Recording rec;
    // Gathers the events and screen size seen so far, until a frame line completes it. Whatever
    // follows the last frame line is discarded, such as the half-written input of a run that was
    // killed.
    RecordedFrame pending;
    std::istringstream in(*text);
    int number = 0;
    bool header = false;
    for (std::string line; std::getline(in, line);) {
        ++number;
        const std::vector<std::string> w = Words(line);
        // Blank lines are skipped but still counted, so error messages point at the right line of
        // the file.
        if (w.empty()) continue;
        const std::string& verb = w[0];
        if (!header) {
            if (w.size() != 2 || verb != "wronghouse-recording" || w[1] != "1")
                return fail(number, "not a recording of this game (expected 'wronghouse-recording 1')");
            header = true;
            continue;
        }
        // endHash doubles as the mark that the end line was seen.
        if (!rec.endHash.empty()) return fail(number, "nothing may follow 'end'");
        auto count = [&](std::size_t n) { return w.size() == n; };
        if (verb == "scene" && count(2)) {
            auto s = Unhex(w[1]);
            if (!s) return fail(number, "a scene name in hex");
            rec.start.scene = *s;
        } else if (verb == "seed" && count(2)) {
            // The seed uses the full unsigned 64 bits, more than ParseInt can hold, so it is
            // parsed on its own.
            char* end = nullptr;
            errno = 0;
            rec.start.seed = std::strtoull(w[1].c_str(), &end, 10);
            if (end != w[1].c_str() + w[1].size() || errno) return fail(number, "a seed, a whole number");
        } else if (verb == "clock" && count(3)) {
            auto utc = ParseInt(w[1]), offset = ParseInt(w[2]);
            if (!utc || !offset) return fail(number, "the clock's UTC ticks and offset");
            rec.start.clockUtcTicks = *utc;
            rec.start.clockOffsetTicks = *offset;
        } else if (verb == "file" && count(3)) {
            auto name = Unhex(w[1]), bytes = Unhex(w[2]);
            // Only plain names: a recording never writes outside the data folder.
            if (!name || name->empty() || name->find('/') != std::string::npos || *name == "." || *name == "..")
                return fail(number, "a file's plain name and its bytes in hex");
            if (!bytes) return fail(number, "a file's bytes in hex");
            // If a name appears twice, the later contents win.
            rec.start.files[*name] = *bytes;
        } else if (verb == "screen" && count(4)) {
            auto width = ParseInt(w[1]), height = ParseInt(w[2]), rate = ParseInt(w[3]);
            if (!width || !height || !rate || *width < 1 || *height < 1 || *rate < 1 || *width > 16384 ||
                *height > 16384 || *rate > 1000)
                return fail(number, "a screen's width, height and refresh rate");
            pending.width = static_cast<int>(*width);
            pending.height = static_cast<int>(*height);
            pending.rate = static_cast<int>(*rate);
        } else if (verb == "frame" && count(3)) {
            auto dt = ParseExact(w[1]);
            char* end = nullptr;
            errno = 0;
            const std::uint64_t digest = std::strtoull(w[2].c_str(), &end, 16);
            // Written as !(dt >= 0) so that NaN, which fails every comparison, is refused too.
            // Infinity fails the upper bound.
            if (!dt || !(*dt >= 0) || *dt > 1 || end != w[2].c_str() + w[2].size() || errno)
                return fail(number, "a frame's time (0 to 1 s) and digest");
            pending.dt = static_cast<float>(*dt);
            pending.digest = digest;
            rec.frames.push_back(std::move(pending));
            // Starts the next frame from the defaults, so width is -1 again and the replay leaves
            // the screen alone until another screen line.
            pending = RecordedFrame{};
        } else if (verb == "end" && count(2)) {
            rec.endHash = w[1];
        } else if (verb == "cursor" && count(2) && (w[1] == "0" || w[1] == "1")) {
            // Events are kept as their original lines and split again at playback. Each branch
            // from here on checks the words that ReplaySource later dereferences without a test,
            // so loosening a check here can break the replay.
            pending.events.push_back(line);
        } else if ((verb == "key" || verb == "mouse" || verb == "pad" || verb == "button") && count(3) &&
                   (w[2] == "0" || w[2] == "1")) {
            if (verb == "key" && !engine::KeyFromName(w[1])) return fail(number, "an unknown key '" + w[1] + "'");
            if ((verb == "mouse" || verb == "pad") && !ParseInt(w[1])) return fail(number, "a button number");
            if (verb == "button" && !Unhex(w[1])) return fail(number, "a button name in hex");
            pending.events.push_back(line);
        } else if (verb == "pointer" && count(3) && ParseExact(w[1]) && ParseExact(w[2])) {
            pending.events.push_back(line);
        } else if (verb == "touch" && count(5) && ParseInt(w[1]) && ParseExact(w[2]) && ParseExact(w[3]) &&
                   ParseInt(w[4]) && *ParseInt(w[4]) >= 0 && *ParseInt(w[4]) <= 4) {
            pending.events.push_back(line);
        } else if ((verb == "text" || verb == "command") && count(2) && Unhex(w[1])) {
            pending.events.push_back(line);
        } else if (verb == "axis" && count(3) && Unhex(w[1]) && (w[2] == "clear" || ParseExact(w[2]))) {
            pending.events.push_back(line);
        } else {
            return fail(number, "cannot read '" + line + "'");
        }
    }
    // An empty file, or one with just blank lines, never reaches the header test in the loop.
    if (!header) return fail(0, "empty, not a recording");
    if (rec.start.scene.empty()) return fail(0, "no scene named");
    return rec;
}

// ---------------------------------------------------------------- playing back

void ReplaySource::Poll(const engine::World& world, double, engine::InputState& state) {
    // Past the last frame nothing is reported, so the state keeps what the earlier frames set.
    if (frame_ >= recording_.frames.size()) return;
    // Order counts: a press and a release of the same key within one frame must arrive as they
    // were recorded.
    for (const std::string& line : recording_.frames[frame_].events) {
        const std::vector<std::string> w = Words(line);
        const std::string& verb = w[0];
        if (verb == "key") state.SetKey(*engine::KeyFromName(w[1]), w[2] == "1");
        else if (verb == "mouse") state.SetMouseButton(static_cast<int>(*ParseInt(w[1])), w[2] == "1");
        else if (verb == "pad") {
            // The reader accepts any whole number for a pad button, so the range is tested here
            // before the cast to the enum; others are ignored.
            const long long b = *ParseInt(w[1]);
            if (b >= 0 && b < static_cast<long long>(engine::PadButtonCount))
                state.SetPadButton(static_cast<engine::PadButton>(b), w[2] == "1");
        } else if (verb == "pointer")
            state.SetPointer({static_cast<float>(*ParseExact(w[1])), static_cast<float>(*ParseExact(w[2]))});
        else if (verb == "touch")
            state.SetTouch(static_cast<int>(*ParseInt(w[1])),
                           {static_cast<float>(*ParseExact(w[2])), static_cast<float>(*ParseExact(w[3]))},
                           static_cast<engine::TouchPhase>(*ParseInt(w[4])));
        else if (verb == "text") state.AddText(*Unhex(w[1]));
        else if (verb == "axis") {
            if (w[2] == "clear") state.ClearAxis(*Unhex(w[1]));
            else state.SetAxis(*Unhex(w[1]), static_cast<float>(*ParseExact(w[2])));
        } else if (verb == "button") state.SetButton(*Unhex(w[1]), w[2] == "1");
        else if (verb == "cursor") engine::Cursor::SetLocked(w[1] == "1");
        else if (verb == "command") {
            // A scripted command acts on named objects: the script's own reader plays it.
            engine::ScriptInputSource script;
            // The command is given the time 0 and polled at 0, so it is played in this frame. A
            // command the script reader refuses is passed over.
            if (script.Parse("0 " + *Unhex(w[1]), "recorded command")) script.Poll(world, 0, state);
        }
    }
}

}  // namespace app
