// Web links reach the desktop's handler as one argument of xdg-open, and only web links do:
// nothing in a link becomes an option or a second command.
#include "engine/platform/Application.h"
#include "engine/platform/Links.h"
#include "engine/platform/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

// Takes the place of the desktop's handler: Launch copies every argv it is given and answers with
// starts, so a test sees exactly what would have been run while no process begins.
class Recording : public LinkOpener {
public:
    std::vector<std::vector<std::string>> launched;
    bool starts = true;
    bool Launch(const std::vector<std::string>& argv) override {
        launched.push_back(argv);
        return starts;
    }
};

class LinksTest : public testing::Test {
protected:
    void SetUp() override {
        Log::SetConsole(false);
        // The opener is set for the whole program, so TearDown has to take it back before this
        // fixture and its Recording are destroyed; nullptr puts the desktop's own opener in place
        // again.
        Links::SetOpener(&opener);
        // Kept so that TearDown can undo the headless test, which changes a setting that outlives
        // the fixture.
        wasHeadless = Application::IsHeadless();
    }
    void TearDown() override {
        Links::SetOpener(nullptr);
        Application::SetHeadless(wasHeadless);
        Log::SetConsole(true);
    }
    Recording opener;
    bool wasHeadless = false;
};

TEST_F(LinksTest, OnlyWebLinksAreHandedOnAndEachAsASingleArgument) {
    struct Case {
        const char* url;
        bool opened;
    };
    const Case cases[] = {
        {"https://korvane.games/wronghouse/privacy", true},
        {"http://example.org/a?b=c&d=e;f", true},
        {"https://example.org/$(reboot)`id`", true},  // a shell would run these; an argument is only text
        {"--help", false},
        {"-https://example.org", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://", false},
        {"https://exa mple.org", false},
        {"https://example.org/\n--version", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // One Recording serves the whole loop, so launches of the last url must go before the
        // count of 1 or 0 is checked.
        opener.launched.clear();
        LogCapture log;
        EXPECT_EQ(Links::Open(c.url), c.opened);
        if (c.opened) {
            ASSERT_EQ(opener.launched.size(), 1u);
            // Compares the whole vector: a link split at ';' or '&', or an added option, would
            // give other elements and fail.
            EXPECT_EQ(opener.launched[0], (std::vector<std::string>{"xdg-open", c.url}));
        } else {
            EXPECT_TRUE(opener.launched.empty());
            EXPECT_TRUE(log.Contains(LogLevel::Warning, "Link not opened, not a web link"));
        }
    }
}

TEST_F(LinksTest, AHandlerThatCannotStartIsReportedNotOpened) {
    opener.starts = false;
    LogCapture log;
    EXPECT_FALSE(Links::Open("https://example.org"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "xdg-open could not be started"));
}

TEST_F(LinksTest, AHeadlessRunWithTheDesktopsOpenerOnlyLogsTheLink) {
    // With the Recording still set, the headless branch of the desktop's opener would not be
    // reached.
    Links::SetOpener(nullptr);
    Application::SetHeadless(true);
    LogCapture log;
    EXPECT_FALSE(Links::Open("https://example.org"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Link not opened in a headless run: https://example.org"));
}

}  // namespace
