/*
 * Holds the process-wide settings of the application and answers questions about the machine it
 * runs on. The data folder, the quit request and the headless switch live in file-level variables;
 * of these only the quit flag is atomic. Machine facts come from Linux system files and calls,
 * mostly with a fallback value when a source is missing.
 */
#include "engine/platform/Application.h"

#include "engine/platform/Files.h"
#include "engine/platform/Hash.h"
#include "engine/platform/Log.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace engine {

namespace {

std::string dataPath;
// While this is false, PersistentDataPath works out the default again on each call.
bool dataPathSet = false;
// Atomic because a signal handler may ask to quit.
std::atomic<bool> quitRequested{false};
bool headless = false;

// The file's text without surrounding whitespace (firmware strings end in newlines or padding).
std::string TrimmedFile(const std::string& path) {
    const auto bytes = Files::ReadAll(path);
    // A missing file and a blank one both give an empty string, so callers need a single test.
    if (!bytes) return {};
    constexpr const char* kSpace = " \t\r\n";
    const auto first = bytes->find_first_not_of(kSpace);
    if (first == std::string::npos) return {};
    return bytes->substr(first, bytes->find_last_not_of(kSpace) - first + 1);
}

// The host name is used only if both files yield nothing, and the result is empty if that fails
// too.
std::string MachineId() {
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        std::string id = TrimmedFile(path);
        if (!id.empty()) return id;
    }
    // The extra zeroed byte keeps the name terminated even if gethostname fills the space it is
    // given.
    char host[HOST_NAME_MAX + 1] = {};
    if (::gethostname(host, sizeof host - 1) == 0) return host;
    return {};
}

}  // namespace

std::string Application::DefaultDataPath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is invalid and must be ignored.
    if (xdg && xdg[0] == '/') return Files::Join(xdg, "wronghouse");
    const char* home = std::getenv("HOME");
    return Files::Join(home && home[0] ? home : "/tmp", ".local/share/wronghouse");
}

std::string Application::ExecutableDir() {
    char buffer[PATH_MAX];
    // readlink adds no terminator, so the string is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    std::string path(buffer, static_cast<std::size_t>(n));
    const std::size_t slash = path.rfind('/');
    // The root keeps its slash: "/opt/game" gives "/opt", and "/game" gives "/" rather than an
    // empty string.
    return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

// Returns a reference to the shared string, so its text changes when the folder is set later.
const std::string& Application::PersistentDataPath() {
    if (!dataPathSet) dataPath = DefaultDataPath();
    return dataPath;
}

bool Application::SetPersistentDataPath(const std::string& path) {
    std::string error;
    // On failure the earlier folder stays in force.
    if (!Files::MakeDirs(path, &error)) {
        Log::Error("Cannot use {} as the data folder: {}", path, error);
        return false;
    }
    dataPath = path;
    dataPathSet = true;
    // Writes cut short by a crash or a kill leave their temporary behind; nothing else will
    // ever remove it.
    Files::RemoveStaleTemporaries(path);
    return true;
}

// Only raises a flag; nothing stops until some code polls QuitRequested.
void Application::Quit() { quitRequested = true; }
bool Application::QuitRequested() { return quitRequested; }
void Application::ClearQuitRequest() { quitRequested = false; }

const std::string& Application::Identifier() {
    static const std::string identifier = "com.wronghouse.game";
    return identifier;
}

const std::string& Application::Version() {
    static const std::string version = "0.1.0";
    return version;
}

bool Application::IsHeadless() { return headless; }
void Application::SetHeadless(bool on) { headless = on; }

std::string SystemInfo::DeviceModel() {
    std::string model = TrimmedFile("/sys/devices/virtual/dmi/id/product_name");
    return model.empty() ? "Linux PC" : model;
}

std::string SystemInfo::OperatingSystem() {
    utsname names;
    if (::uname(&names) != 0) return "Linux";
    return std::string(names.sysname) + " " + names.release;
}

// hardware_concurrency may return 0 when the count is unknown.
int SystemInfo::ProcessorCount() { return std::max(1u, std::thread::hardware_concurrency()); }

std::string SystemInfo::ProcessorType() {
    // Runs once, at the first call; later calls return the stored text. The first "model name"
    // line decides, so further cores are not read.
    static const std::string type = [] {
        std::ifstream in("/proc/cpuinfo");
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("model name", 0) != 0) continue;
            const auto colon = line.find(':');
            if (colon == std::string::npos) break;
            auto start = line.find_first_not_of(" \t", colon + 1);
            if (start == std::string::npos) break;
            return line.substr(start);
        }
        return std::string("Unknown CPU");
    }();
    return type;
}

int SystemInfo::SystemMemorySizeMB() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    // Widened before multiplying so that the byte count fits even where long has 32 bits. 4194304
    // pages of 4096 bytes make 16384 MB.
    const long long megabytes = static_cast<long long>(pages) * pageSize / (1024 * 1024);
    return static_cast<int>(std::min<long long>(megabytes, INT_MAX));
}

std::string SystemInfo::DeviceUniqueIdentifier() {
    // Hashing keeps the raw machine id out of the result, and the application identifier makes the
    // value differ from that of another program hashing the same id.
    const std::string input = MachineId() + ":" + Application::Identifier();
    auto hex = Sha256Hex(input);
    if (!hex) {
        Log::Error("Cannot compute the device identifier: SHA-256 failed");
        return {};
    }
    return *hex;
}

}  // namespace engine
