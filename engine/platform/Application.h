#pragma once
// Application services: the persistent data folder, quitting, the package identifier,
// and what the game may ask about the device it runs on.
#include <string>

namespace engine {

class Application {
public:
    // $XDG_DATA_HOME/wronghouse, or ~/.local/share/wronghouse when XDG_DATA_HOME is unset
    // or not absolute.
    static std::string DefaultDataPath();
    // The folder the game keeps its files in; set once at start-up (--data-dir or the default),
    // created if missing.
    static const std::string& PersistentDataPath();
    static bool SetPersistentDataPath(const std::string& path);

    // Asks the main loop to end after the current frame.
    static void Quit();
    static bool QuitRequested();
    static void ClearQuitRequest();

    // Reverse-domain package identifier of the game (the store's application id).
    static const std::string& Identifier();
    static const std::string& Version();

    // The folder of the running executable (from /proc/self/exe), or "" when it cannot be told.
    static std::string ExecutableDir();

    // True while running without a window (tests, simulation).
    static bool IsHeadless();
    static void SetHeadless(bool headless);
};

class SystemInfo {
public:
    static std::string DeviceModel();       // from the firmware's product name, or "Linux PC"
    static std::string OperatingSystem();   // kernel name and release, e.g. "Linux 6.1.0"
    static int ProcessorCount();
    // The processor's model name ("AMD EPYC 7B13"), or "Unknown CPU".
    static std::string ProcessorType();
    static int SystemMemorySizeMB();
    // A stable identifier for this machine that reveals nothing about it: a SHA-256 of
    // the machine id and the game's identifier, as hex.
    static std::string DeviceUniqueIdentifier();
};

}  // namespace engine
