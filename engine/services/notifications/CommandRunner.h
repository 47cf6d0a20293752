#pragma once
// Runs a program of the system with an argument vector (never a shell line), waits a short
// while for it and hands back its exit code and what it printed. Tests give a fake.
#include <string>
#include <vector>

namespace engine {

struct CommandResult {
    int exitCode = -1;   // -1: it could not start, was killed, or did not end in time
    std::string output;  // its standard output
};

class CommandRunner {
public:
    virtual ~CommandRunner() = default;
    // argv[0] is looked up on PATH. A program still running after `timeoutMs` is killed.
    virtual CommandResult Run(const std::vector<std::string>& argv, int timeoutMs) = 0;
};

// Starts real processes (posix_spawnp); their standard error is dropped.
class ProcessRunner : public CommandRunner {
public:
    CommandResult Run(const std::vector<std::string>& argv, int timeoutMs) override;
};

}  // namespace engine
