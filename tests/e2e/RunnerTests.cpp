// End-to-end runs of the game executable.
#include <gtest/gtest.h>

#include <string>
#include <sys/wait.h>

namespace {

int RunGame(const std::string& args) {
    std::string cmd = std::string(WH_GAME_BINARY) + " " + args + " >/dev/null 2>&1";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(Runner, RejectsBadArguments) {
    EXPECT_EQ(RunGame("--headless --frames -3"), 2);
    EXPECT_EQ(RunGame("--headless --frames 2 --seconds 1"), 2);
    EXPECT_EQ(RunGame("--no-such-flag"), 2);
}
