/*
 * Turns the command line into a validation, a window run, a replay or a headless run at a fixed
 * frame time. Run settles the options, prepares the data folder and the date, builds the world
 * with its systems, gives the input system its source, and then loads the scene and ticks it. The
 * order matters: saved files are copied or restored before they are opened, the clock is pinned
 * before the world exists, and a recorder wraps a source that is already in place. Exit code 2
 * marks a command line, recording or input script that cannot be used, and 1 a run that failed or
 * differed.
 */
#include "app/Runner.h"

#include "app/Recording.h"
#include "app/ReviewView.h"
#include "app/WindowLoop.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/fx/ParticleSimulation.h"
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
#include "engine/render/Window.h"
#include "engine/scene/Assets.h"
#include "engine/scene/SceneIO.h"
#include "engine/settings/Settings.h"
#include "engine/ui/UiSystem.h"
#include "engine/validate/SceneValidator.h"
#include "game/GameTypes.h"
#include "game/ads/HouseAdverts.h"
#include "game/autoplay/AutoplayPlayer.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <sstream>
#include <memory>
#include <optional>

namespace app {

namespace {

// Holds the values as typed. An empty string means the option was not given, and frames and
// seconds are optional because a run without either has no limit.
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
    std::string view;
    std::string validate;
    std::string record;
    std::string replay;
    std::string autoplay;
    std::string mode = "Practice";
};

// Leaves w and h untouched on failure, so a caller's defaults survive.
bool ParseSize(const std::string& text, int& w, int& h) {
    int a = 0, b = 0;
    char x = 0, extra = 0;
    // The fourth item is there to catch trailing text: "1280x720" converts three items and passes,
    // "1280x720p" converts four and is refused.
    if (std::sscanf(text.c_str(), "%d%c%d%c", &a, &x, &b, &extra) != 3 || (x != 'x' && x != 'X')) return false;
    if (a < 64 || b < 64 || a > 16384 || b > 16384) return false;
    w = a;
    h = b;
    return true;
}

// The longest run the command line takes, in frames and in seconds: far beyond any soak,
// and small enough that a frame count from seconds and the frame time stays exact.
constexpr unsigned long long kMaxFrames = 1'000'000'000;
// Even at the smallest frame time, 0.0001 s, this gives 100,000,000,000 frames, which a double
// still holds exactly and a long long has ample room for.
constexpr double kMaxSeconds = 10'000'000;

// A whole number (digits only: no sign, no exponent) from lo to hi; the message names what
// is counted, so "--frames abc" reads as plainly as it can.
CLI::Validator WholeNumber(const std::string& what, unsigned long long lo, unsigned long long hi) {
    const std::string expected = "expected " + what + " from " + std::to_string(lo) + " to " + std::to_string(hi);
    // CLI11 takes an empty string as acceptance and anything else as the error message. The lambda
    // copies what it uses, because it runs during parsing, after this function has returned.
    return CLI::Validator(
        [=](std::string& text) {
            unsigned long long value = 0;
            const char* end = text.data() + text.size();
            const auto [at, ec] = std::from_chars(text.data(), end, value);
            // "12abc" stops before the end and is refused, and a number too large for the type
            // comes back as an error code instead of wrapping round.
            if (ec != std::errc() || at != end || value < lo || value > hi)
                return expected + ", got '" + text + "'";
            return std::string();
        },
        "", "");
}

// A finite number in (lo, hi] when lo is excluded, else in [lo, hi].
CLI::Validator Number(const std::string& what, double lo, double hi, bool excludeLo) {
    // Prints whole limits without an exponent, so the message says 10000000 and not 1e+07; a limit
    // such as 0.0001 goes through the stream.
    auto show = [](double v) {
        if (v == std::floor(v)) return std::to_string(static_cast<long long>(v));
        std::ostringstream out;
        out << v;
        return out.str();
    };
    const std::string expected = "expected " + what + (excludeLo ? " greater than " : " from ") + show(lo) +
                                 (excludeLo ? " and at most " : " to ") + show(hi);
    return CLI::Validator(
        [=](std::string& text) {
            char* end = nullptr;
            errno = 0;
            const double value = text.empty() ? 0 : std::strtod(text.c_str(), &end);
            // An empty text never reaches strtod, so it is excluded before end, which would still
            // be null, is compared.
            const bool parsed = !text.empty() && end == text.c_str() + text.size() && errno == 0;
            // With excludeLo, --seconds 0 is refused, while --fps-cap 0 passes because its lower
            // limit is included.
            const bool inRange = excludeLo ? value > lo && value <= hi : value >= lo && value <= hi;
            if (!parsed || !std::isfinite(value) || !inRange) return expected + ", got '" + text + "'";
            return std::string();
        },
        "", "");
}

// The scenes a player can name: build-list entries whose file is there.
std::string LoadableScenes() {
    std::string names;
    engine::Assets::SceneRef ref;
    // ResolveScene is called for its answer alone; ref is overwritten on each pass and not used.
    for (const std::string& name : engine::Assets::BuildList())
        if (engine::Assets::ResolveScene(name, ref)) names += (names.empty() ? "" : ", ") + name;
    return names.empty() ? std::string("none") : names;
}

// Headless runs have no picture to save.
void DropCaptures() {
    // The headless loops call this after every tick, so a request is answered with a warning in
    // the frame that made it.
    for (const auto& request : engine::ScreenCapture::TakeRequests())
        engine::Log::Warning("Screen capture needs a window; {} not written", request.path);
}

// One line per problem, the notes, then the summary; 0 when clean, 1 otherwise.
int ReportValidation(const engine::ValidationReport& report, const std::string& scene) {
    // Notes are printed but do not change the result. A scene that did not load gives 1 even if
    // its problem list is empty.
    for (const std::string& line : report.problems) std::printf("%s\n", line.c_str());
    for (const std::string& note : report.notes) std::printf("note: %s\n", note.c_str());
    if (!report.loaded)
        std::printf("%s: cannot be loaded, %zu problem(s)\n", scene.c_str(), report.problems.size());
    else if (report.problems.empty())
        std::printf("%s: no problems\n", scene.c_str());
    else
        std::printf("%s: %zu problem(s)\n", scene.c_str(), report.problems.size());
    std::fflush(stdout);
    return report.loaded && report.problems.empty() ? 0 : 1;
}

// A fresh folder for a replay's data, so nothing of this machine's own game reaches it.
std::string FreshDataFolder() {
    // Returns an empty string when no folder could be made, which the caller has to test.
    std::error_code ec;
    std::string base = std::filesystem::temp_directory_path(ec).string();
    if (ec || base.empty()) base = "/tmp";
    std::string pattern = base + "/wronghouse-replay-XXXXXX";
    // mkdtemp replaces the six X's in place and creates the folder, so pattern holds the real name
    // afterwards.
    if (!mkdtemp(pattern.data())) return {};
    return pattern;
}

// The files a run starts from, as they are in the data folder now.
RecordedStart StartOf(const std::string& scene, std::uint64_t seed, const std::string& dataDir) {
    // Must run before the preferences and other stores are opened, and before the clock is pinned,
    // since it reads the real date. The scene may still be empty here; Run fills in the resolved
    // name later.
    RecordedStart start;
    start.scene = scene;
    start.seed = seed;
    start.clockUtcTicks = engine::Clock::UtcNowTicks();
    // The offset is taken for the same instant as the ticks, so the pair stays consistent around a
    // change to or from summer time.
    start.clockOffsetTicks = engine::Clock::LocalOffsetTicks(start.clockUtcTicks);
    // A file that cannot be read is left out of the map, and RestoreFiles then removes it for the
    // replay.
    for (const std::string& name : RecordedDataFiles())
        if (auto bytes = engine::Files::ReadAll(engine::Files::Join(dataDir, name))) start.files[name] = *bytes;
    return start;
}

// Puts the recorded files in place and takes away the others a run would read.
bool RestoreFiles(const RecordedStart& start, const std::string& dataDir) {
    // Goes by the fixed list of names, not by what the recording contains, so other names in a
    // recording are never written. With --data-dir this replaces or deletes those files in the
    // folder given.
    for (const std::string& name : RecordedDataFiles()) {
        const std::string path = engine::Files::Join(dataDir, name);
        std::string error;
        // A missing entry means the recorded run started without that file, so the replay must as
        // well; a leftover one would change what the game loads.
        const auto it = start.files.find(name);
        const bool ok = it == start.files.end() ? engine::Files::Remove(path, &error)
                                                : engine::Files::WriteAtomic(path, it->second, &error);
        if (!ok) {
            std::fprintf(stderr, "wronghouse: cannot prepare %s for the replay: %s\n", path.c_str(), error.c_str());
            return false;
        }
    }
    return true;
}

// No file name means no dump was asked for, which counts as success.
int WriteDump(engine::World& world, const std::string& file) {
    if (file.empty()) return 0;
    std::string error;
    if (!engine::SceneIO::WriteFile(world, file, &error)) {
        std::fprintf(stderr, "wronghouse: cannot write the scene dump: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

void ReportAutoplay(const autoplay::AutoplayPlayer& player, const engine::World& world) {
    std::printf("%s; game time %.1f s\n", player.Report().c_str(), world.GetTime().gameTime);
    std::fflush(stdout);
}

// The hash is worked out once in Close and again for the message, so the world must not change
// between the two.
bool FinishRecording(Recorder& recorder, engine::World& world, const std::string& file) {
    if (!recorder.Close(world)) {
        std::fprintf(stderr, "wronghouse: the recording %s could not be written whole\n", file.c_str());
        return false;
    }
    std::printf("Recorded %s; end state %s\n", file.c_str(), EndStateHash(world).c_str());
    std::fflush(stdout);
    return true;
}

// Plays every recorded frame with its own time, checks each frame's digest, and prints the
// end state's hash; 1 when the run went otherwise than recorded, naming the first frame.
int Replay(engine::World& world, const Recording& recording, ReplaySource& source, PinnedClock& clock) {
    // Frames are counted from 0. Play goes on after the first difference, so the end state is
    // still printed.
    std::optional<std::size_t> firstDifference;
    std::size_t played = 0;
    for (; played < recording.frames.size(); ++played) {
        const RecordedFrame& frame = recording.frames[played];
        // A width of -1 means the screen did not change before this frame. The size and the frame
        // number must be set before Tick, which runs the frame they belong to.
        if (frame.width > 0) engine::Screen::Set(frame.width, frame.height, frame.rate);
        source.SetFrame(played);
        world.Tick(frame.dt);
        if (!firstDifference && FrameDigest(world) != frame.digest) firstDifference = played;
        // Moved after the tick, as EndFrame does while recording, so the game sees the same date
        // in the same frame.
        clock.Advance(frame.dt);
        DropCaptures();
        // The break skips the loop's own increment, so the frame just run is counted by hand: a
        // quit in frame 41 leaves played at 42.
        if (engine::Application::QuitRequested()) {
            ++played;
            break;
        }
    }
    // The headless recording also quits the world before its hash is taken, and quitting can
    // change the state.
    world.Quit();
    const std::string hash = EndStateHash(world);
    std::printf("Replayed %zu frames; end state %s\n", played, hash.c_str());
    std::fflush(stdout);
    // The checks run from the most precise finding to the least: a differing frame, then a run
    // that stopped early, then an end state that differs.
    if (firstDifference) {
        std::fprintf(stderr, "wronghouse: the replay differs from the recording from frame %zu on\n", *firstDifference);
        return 1;
    }
    // With 100 recorded frames and a quit in frame 41, this reports an end after frame 41. An
    // empty recording has played equal to its size, so played - 1 is never reached with 0.
    if (played != recording.frames.size()) {
        std::fprintf(stderr, "wronghouse: the replay ended after frame %zu; the recording has %zu frames\n", played - 1,
                     recording.frames.size());
        return 1;
    }
    // A recording without an end line has no hash to compare, so matching frames are enough.
    if (!recording.endHash.empty() && recording.endHash != hash) {
        std::fprintf(stderr, "wronghouse: every frame matched, but the end state differs from the recording's %s\n",
                     recording.endHash.c_str());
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
    auto* frames = cli.add_option("--frames", opt.frames, "Number of frames to run")
                       ->check(WholeNumber("a whole number of frames", 1, kMaxFrames));
    auto* seconds = cli.add_option("--seconds", opt.seconds, "Seconds of frame time to run")
                        ->check(Number("a number of seconds", 0, kMaxSeconds, true));
    // Both set the same limit, so giving the two together is an error.
    frames->excludes(seconds);
    cli.add_option("--dt", opt.dt, "Fixed frame time in seconds (headless)")
        ->check(Number("a frame time in seconds", 1e-4, 1.0, false));
    // The whole unsigned 64-bit range is allowed, matching what a recording can store.
    cli.add_option("--seed", opt.seed, "Seed of the random source")
        ->check(WholeNumber("a seed, a whole number", 0, std::numeric_limits<std::uint64_t>::max()));
    cli.add_option("--data-dir", opt.dataDir, "Folder for the save file, preferences and log");
    cli.add_option("--input", opt.inputFile, "Script of timed input to replay")->check(CLI::ExistingFile);
    cli.add_option("--dump-scene", opt.dumpFile, "Write the live scene to this file at the end");
    cli.add_option("--assets", opt.assets, "Assets folder (default: the game's own)")->check(CLI::ExistingDirectory);
    cli.add_option("--ads-settings", opt.adsSettings,
                   "How the simulated advertising network behaves (default: settings/ads.json of the assets)")
        ->check(CLI::ExistingFile);
    // Kept so that options which need a window can refuse --headless.
    auto* headless = cli.get_option("--headless");
    // The check parses just to accept or refuse; the numbers are taken later, when opt.size is
    // parsed again.
    cli.add_option("--size", opt.size, "Window size, WIDTHxHEIGHT (headless: the screen size reported)")
        ->check([](const std::string& v) {
            int w, h;
            return ParseSize(v, w, h) ? std::string() : std::string("expected WIDTHxHEIGHT, e.g. 1280x720");
        });
    cli.add_flag("--fullscreen", opt.fullscreen, "Start in borderless full screen (Alt+Enter toggles)")->excludes(headless);
    cli.add_flag("--no-vsync", opt.noVsync, "Do not wait for the display's refresh")->excludes(headless);
    // The option is kept because the default of 240 cannot show whether the player gave a cap. Run
    // asks its count instead and otherwise uses the settings.
    auto* fpsCap = cli.add_option("--fps-cap", opt.fpsCap, "Frames per second at most; 0 for no cap (default: the settings')")
        ->check(Number("frames per second", 0, 10000, false))
        ->excludes(headless);
    cli.add_option("--screenshot", opt.screenshot, "Save the last frame to this PNG file")->excludes(headless);
    cli.add_option("--screenshot-scale", opt.screenshotScale, "Supersampling factor of --screenshot")
        ->check(WholeNumber("a whole number", 1, 8));
    cli.add_option("--view", opt.view, "Look out of this view marker of the scene instead of the player's eyes");
    auto* validate =
        cli.add_option("--validate", opt.validate,
                       "Load a scene (a build-list name or a scene file path) headless, report its problems and exit")
            ->check([](const std::string& v) { return v.empty() ? std::string("expected a scene") : std::string(); });
    auto* autoplay =
        cli.add_option("--autoplay", opt.autoplay, "Let the autoplay player escape by this route: door or car")
            ->check(CLI::IsMember({"door", "car"}));
    // Until the main menu can choose one, the autoplay player plays the mode the save is in,
    // which a fresh one starts in: Practice.
    cli.add_option("--mode", opt.mode, "The mode the autoplay player plays (Practice)")
        ->check(CLI::IsMember({"Practice"}))
        ->needs(autoplay);
    // Both would supply the input system's source, and it has one. Excluding by name looks up an
    // option that has already been added, so these calls and the loops below have to follow the
    // definitions they name.
    autoplay->excludes("--input");
    cli.add_option("--record", opt.record, "Write every input of the run, frame by frame, to this file");
    auto* replay = cli.add_option("--replay", opt.replay,
                                  "Play a recording back headless and print the hash of its end state")
                       ->check(CLI::ExistingFile);
    // A recording says what it plays: its scene, seed, frames and their times.
    for (const char* own : {"--scene", "--frames", "--seconds", "--dt", "--seed", "--input", "--record", "--autoplay",
                            "--fullscreen", "--no-vsync", "--fps-cap", "--screenshot", "--screenshot-scale", "--view"})
        replay->excludes(own);
    // A check, not a run: nothing to play, script, dump or show.
    for (const char* run : {"--scene", "--frames", "--seconds", "--input", "--dump-scene", "--fullscreen",
                            "--no-vsync", "--fps-cap", "--screenshot", "--screenshot-scale", "--view", "--record", "--replay", "--autoplay"})
        validate->excludes(run);
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Asking for help also arrives as an exception, but exit gives 0 for it. Real mistakes are
        // folded into the single code 2.
        return cli.exit(e) == 0 ? 0 : 2;
    }

    // A validation is set up as a headless run of the named scene and shares the steps below until
    // its report returns.
    const bool validating = validate->count() > 0;
    if (validating) {
        opt.headless = true;
        opt.scene = opt.validate;
    }
    std::optional<Recording> recording;
    // True just when the folder was made here, so the clean-up at the end never deletes one the
    // user named.
    bool freshData = false;
    if (!opt.replay.empty()) {
        std::string error;
        recording = ReadRecording(opt.replay, &error);
        if (!recording) {
            std::fprintf(stderr, "wronghouse: the recording cannot be played: %s\n", error.c_str());
            return 2;
        }
        // Scene and seed come from the recording. The options that would compete with them are
        // excluded above, so nothing the user typed is overridden.
        opt.headless = true;
        opt.scene = recording->start.scene;
        opt.seed = recording->start.seed;
        if (opt.dataDir.empty()) {
            opt.dataDir = FreshDataFolder();
            freshData = true;
            if (opt.dataDir.empty()) {
                std::fprintf(stderr, "wronghouse: cannot make a data folder for the replay\n");
                return 1;
            }
        }
    }
    // Before anything starts: without a display a windowed run would only fail later, or
    // run unseen.
    if (std::string why; !opt.headless && !engine::Window::FindDisplay(&why)) return NoWindow(why);

    int width = 1280, height = 720;
    // The text has already passed the option's check or is the default, so the result needs no
    // test.
    ParseSize(opt.size, width, height);
    engine::Application::SetHeadless(opt.headless);
    // There is no window to report a size, so layout code gets this one. In a replay, recorded
    // screen lines replace it as the frames are played.
    if (opt.headless) engine::Screen::Set(width, height, 60);

    const std::string dataDir = opt.dataDir.empty() ? engine::Application::DefaultDataPath() : opt.dataDir;
    if (!engine::Application::SetPersistentDataPath(dataDir)) {
        std::fprintf(stderr, "wronghouse: cannot use data folder %s\n", dataDir.c_str());
        return 1;
    }
    // What the run starts from, before anything reads or writes the folder.
    std::optional<RecordedStart> recordedStart;
    // Restoring must come before the preferences are opened below, or the replay would start from
    // whatever was in the folder.
    if (recording) {
        if (!RestoreFiles(recording->start, dataDir)) return 1;
    } else if (!opt.record.empty()) {
        recordedStart = StartOf(opt.scene, opt.seed, dataDir);
    }
    // At most one of the two lines below applies, because recordedStart is filled just when there
    // is no recording. The clock is declared before the world, so it outlives everything in it,
    // and it is built in place because its scope refers to its own clock member.
    std::optional<PinnedClock> pinnedClock;
    if (recording) pinnedClock.emplace(recording->start.clockUtcTicks, recording->start.clockOffsetTicks);
    if (recordedStart) pinnedClock.emplace(recordedStart->clockUtcTicks, recordedStart->clockOffsetTicks);
    engine::Log::OpenFile(engine::Files::Join(dataDir, "wronghouse.log"));
    engine::PlayerPrefs::Store().Open(engine::Files::Join(dataDir, "prefs.json"));
    // Seeded before the scene loads, so random choices made while loading repeat as well. The
    // particle simulation gets the same seed separately.
    engine::Random::InitState(opt.seed);
    if (!opt.assets.empty()) engine::Assets::SetRoot(opt.assets);
    // Where the data came from, for the log file (a validation's output is its report alone).
    if (validating) engine::Log::SetConsole(false);
    engine::Log::Info("Assets from {}", engine::Assets::Root());
    if (validating) engine::Log::SetConsole(true);
    engine::Layers::LoadNames(engine::Assets::Path("settings/layers.json"));
    // Done before any scene is loaded or validated, since scenes name these types.
    game::RegisterGameTypes();

    // The scene named wins, then the autoplay player's default, then the first in the build list.
    std::string scene = opt.scene;
    // The autoplay player starts where play starts until it can play the menus.
    if (scene.empty() && !opt.autoplay.empty()) scene = "GamePlay";
    if (scene.empty()) {
        if (engine::Assets::BuildList().empty()) {
            std::fprintf(stderr, "wronghouse: the build list is empty; name a scene with --scene\n");
            return 1;
        }
        scene = engine::Assets::BuildList().front();
    }
    // Resolved here to fail early with a list of usable names; loading later goes by the name
    // again.
    engine::Assets::SceneRef ref;
    if (!engine::Assets::ResolveScene(scene, ref)) {
        std::fprintf(stderr, "wronghouse: there is no scene '%s'; name one of the build list (%s) or a scene file\n",
                     scene.c_str(), LoadableScenes().c_str());
        return 1;
    }
    // The name is now settled, even if --scene was not given. The reader refuses a recording
    // without a scene, so this has to happen before the recorder writes its header.
    if (recordedStart) recordedStart->scene = scene;
    engine::World world;
    // A recorded window run loads on fixed frames too, so its replay loads where it did.
    world.SetDeterministicLoads(opt.headless || recordedStart);
    auto* input = world.AddSystem(std::make_unique<engine::InputSystem>());
    // After the input, so UI presses see this frame's pointer.
    world.AddSystem(std::make_unique<engine::UiSystem>(world));
    engine::PhysicsSystem::Of(world);
    world.AddSystem(std::make_unique<engine::NavigationSystem>(world));
    world.AddSystem(std::make_unique<engine::AnimationSystem>());
    world.AddSystem(std::make_unique<engine::ParticleSimulation>(opt.seed));
    world.AddSystem(std::make_unique<engine::AudioSystem>(engine::MakeAudioOutput(opt.headless)));
    engine::LocalNotifications::Open(dataDir, opt.headless);
    world.AddSystem(std::make_unique<engine::NotificationSystem>());
    engine::ads::InstallAds(world, opt.adsSettings);
    engine::ads::AdNetwork::Get().SetCreative(Korvane::HouseAdvert());
    if (!opt.inputFile.empty()) {
        auto script = std::make_unique<engine::ScriptInputSource>();
        // A broken script stops the run before the scene loads, so it cannot pass for a run with
        // no input.
        if (!script->Load(opt.inputFile)) {
            std::fprintf(stderr, "wronghouse: the input script %s is not valid (see the log)\n", opt.inputFile.c_str());
            return 2;
        }
        input->SetSource(std::move(script));
    }
    // Borrowed: the input system owns the player, or the recorder's wrapper does once recording
    // starts. The pointer stays good because just the owning pointer moves, not the player itself.
    autoplay::AutoplayPlayer* player = nullptr;
    if (!opt.autoplay.empty()) {
        // ParseRoute can be dereferenced because the option's check lets through nothing but door
        // and car.
        auto source = std::make_unique<autoplay::AutoplayPlayer>(*autoplay::ParseRoute(opt.autoplay));
        player = source.get();
        input->SetSource(std::move(source));
    }
    std::unique_ptr<Recorder> recorder;
    if (recordedStart) {
        recorder = std::make_unique<Recorder>();
        std::string error;
        if (!recorder->Open(opt.record, *recordedStart, *pinnedClock, &error)) {
            std::fprintf(stderr, "wronghouse: cannot write the recording %s: %s\n", opt.record.c_str(), error.c_str());
            return 1;
        }
        // Comes after the script or autoplay player is installed, because it takes that source out
        // and puts it back wrapped. Done earlier, the later SetSource would replace the wrapper
        // and nothing would be recorded.
        input->SetSource(recorder->Wrap(input->TakeSource()));
    }
    // Kept so that Replay can name the frame before each tick; the input system owns the source,
    // which reads from recording for as long as it is polled.
    ReplaySource* replaySource = nullptr;
    if (recording) {
        auto source = std::make_unique<ReplaySource>(*recording);
        replaySource = source.get();
        input->SetSource(std::move(source));
    }

    if (validating) {
        // The report is the output; the log file keeps every line as usual.
        engine::Log::SetConsole(false);
        // The validator is handed the world with its systems in place, and Run returns without
        // ticking it.
        const engine::ValidationReport report = engine::ValidateScene(world, scene);
        engine::Log::SetConsole(true);
        return ReportValidation(report, scene);
    }

    // Shared by the window, replay and headless runs. The view marker is looked for after the
    // scene has loaded, because it is an object in that scene.
    auto load = [&] {
        // The loader has logged why a scene it found cannot be read.
        if (!world.LoadSceneNow(scene)) return false;
        if (std::string known; !opt.view.empty() && !LookFromViewMarker(world, opt.view, known)) {
            std::fprintf(stderr, "wronghouse: the scene has no view marker '%s'; its markers: %s\n", opt.view.c_str(),
                         known.empty() ? "none" : known.c_str());
            return false;
        }
        return true;
    };

    if (!opt.headless) {
        WindowRunOptions wo;
        wo.width = width;
        wo.height = height;
        // The player's window settings, unless the command line says otherwise.
        const engine::Settings settings = engine::SettingsFile::Load(engine::SettingsFile::DefaultPath());
        // The flags work one way: --fullscreen can turn full screen on and --no-vsync can turn
        // waiting off, but neither can undo the opposite setting.
        wo.fullscreen = opt.fullscreen || settings.windowMode == engine::WindowMode::Borderless;
        wo.vsync = !opt.noVsync && settings.vsync;
        // Zero is a real choice, so the value itself cannot tell. With a cap of 60 in the
        // settings, --fps-cap 0 gives 0, no cap.
        wo.fpsCap = fpsCap->count() > 0 ? opt.fpsCap : settings.frameCap;
        wo.frames = opt.frames;
        wo.seconds = opt.seconds;
        wo.screenshot = opt.screenshot;
        wo.screenshotScale = opt.screenshotScale;
        wo.load = load;  // while the window opens
        wo.recorder = recorder.get();
        // The autoplay player is the input, so the window's own keys and mouse are left out.
        wo.windowInput = !player;
        const int code = RunWindowed(world, wo);
        // A failed window run returns before the report, the recording's end and the dump.
        if (code != 0) return code;
        if (player) ReportAutoplay(*player, world);
        if (recorder && !FinishRecording(*recorder, world, opt.record)) return 1;
        return WriteDump(world, opt.dumpFile);
    }

    if (recording) {
        if (!load()) return 1;
        const int code = Replay(world, *recording, *replaySource, *pinnedClock);
        // Written even when the replay differed, so the two end states can be compared.
        const int dumped = WriteDump(world, opt.dumpFile);
        // Removed after the dump, in case it was written in there. A failure to delete is ignored
        // and does not change the result.
        if (freshData) {
            std::error_code ec;
            std::filesystem::remove_all(dataDir, ec);
        }
        // A difference in the replay outranks a failed dump; the dump's result counts if the
        // replay matched.
        return code != 0 ? code : dumped;
    }

    if (!load()) return 1;
    // Narrowed once, so Tick and the recorder get the same float and the recording holds exactly
    // the time that was played.
    const float dt = static_cast<float>(opt.dt);
    // -1 means no limit. --seconds 10 at 1/60 s gives 600 frames; --seconds 0.005 gives 0.3, which
    // rounds to 0 and is raised to 1.
    long long frameLimit = -1;
    if (opt.frames) frameLimit = *opt.frames;
    // A run of any positive length has at least one frame.
    if (opt.seconds) frameLimit = std::max(1LL, static_cast<long long>(std::llround(*opt.seconds / opt.dt)));
    for (long long frame = 0; frameLimit < 0 || frame < frameLimit; ++frame) {
        world.Tick(dt);
        // Recorded before the tests that end the loop, so the frame that asks to quit is in the
        // file. A quit in frame 41 leaves 42 recorded frames, and the replay, quitting in the same
        // frame, has then played them all.
        if (recorder) recorder->EndFrame(dt, world);
        DropCaptures();
        if (engine::Application::QuitRequested()) break;
        if (player && player->Finished()) break;
    }
    // Must come before the recording is finished, so the end hash describes the world after
    // quitting, as Replay's does.
    world.Quit();
    if (player) ReportAutoplay(*player, world);
    // A recording that could not be completed fails the run, and the scene dump is then not
    // written.
    if (recorder && !FinishRecording(*recorder, world, opt.record)) return 1;
    return WriteDump(world, opt.dumpFile);
}

}  // namespace app
