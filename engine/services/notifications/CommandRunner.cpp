/*
 * Starts one program with its output on a pipe, reads until the pipe closes, then polls for the
 * exit, all against a single deadline. The caller is blocked meanwhile. Failures come back as exit
 * code -1, together with whatever output was read before.
 */
#include "engine/services/notifications/CommandRunner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

extern char** environ;

namespace engine {

CommandResult ProcessRunner::Run(const std::vector<std::string>& argv, int timeoutMs) {
    CommandResult result;
    if (argv.empty()) return result;
    int pipeFds[2];
    // Close-on-exec keeps the raw pipe ends out of the child; the dup2 copy on descriptor 1 does
    // not carry the flag. The parent closes its own write end after the spawn, else the read loop
    // would never reach end of output.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return result;
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        ::close(pipeFds[0]);
        return result;
    }

    // Read until the program closes its output or the time is up.
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    bool timedOut = false;
    for (char buffer[4096];;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{pipeFds[0], POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) < 0 && errno != EINTR) break;
        // Nothing arrived, because poll was interrupted or timed out: go round and measure the
        // time left again.
        if (p.revents == 0) continue;
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n > 0) result.output.append(buffer, static_cast<std::size_t>(n));
        else if (n == 0 || errno != EINTR) break;
    }
    ::close(pipeFds[0]);
    // Output closed: the program is ending; give it what is left of the time to do so.
    int status = 0;
    // After a timeout this loop is skipped; the child is killed and then reaped below, so no
    // zombie remains.
    while (!timedOut) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            // A program ended by a signal has no exit code and reports -1.
            result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return result;
        }
        if (done < 0 && errno != EINTR) return result;
        if (Clock::now() >= deadline) break;
        ::usleep(2000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return result;
}

}  // namespace engine
