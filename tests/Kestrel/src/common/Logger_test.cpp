/*
 * Checks the exact lines the shared Logger writes to stderr, and the switches that silence it.
 * Each check runs its logging inside captured() and compares the whole output, spaces included.
 * The switches live in the one instance that instance() returns, so they outlast a test unless
 * destroyInstance() makes way for a new logger. Pointers to the old instance must not be used
 * after that call.
 */
#include "Kestrel/src/common/Logger.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "tests/support/ScopedEnv.h"

namespace kestrel {
namespace {

// Returns what `write` alone sent to stderr. Calls must not be nested, since gtest allows one
// stderr capture at a time.
std::string captured(const std::function<void()>& write) {
    testing::internal::CaptureStderr();
    write();
    return testing::internal::GetCapturedStderr();
}

TEST(Logger, LinesCarryTagLevelAndMessage) {
    Logger* logger = Logger::instance();
    // The level methods format their arguments and put two spaces before the message, while log()
    // takes finished text with a level number and puts three. A level without a name, such as 9,
    // prints as "unknown".
    struct Case {
        const char* name;
        std::function<void()> write;
        const char* line;
    } cases[] = {
        {"info", [&] { logger->info("kestrel", "loaded %d files", 3); }, "kestrel    info  loaded 3 files\n"},
        {"warn", [&] { logger->warn("pemlor", "Full event queue, can't insert."); },
         "pemlor    warn  Full event queue, can't insert.\n"},
        {"error", [&] { logger->error("http", "%s: %u", "timeout", 30u); }, "http    error  timeout: 30\n"},
        {"log error", [&] { logger->log("script", "boom", Logger::LOG_LEVEL_ERROR); }, "script    error   boom\n"},
        {"log debug", [&] { logger->log("script", "x", Logger::LOG_LEVEL_DEBUG); }, "script    debug   x\n"},
        {"log out of range", [&] { logger->log("script", "x", 9); }, "script    unknown   x\n"},
        // A script's text is printed as it is, never read as a format.
        {"log keeps percent signs", [&] { logger->log("script", "100%s", 0); }, "script    info   100%s\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(captured(c.write), c.line);
    }
}

TEST(Logger, DisabledLoggerPrintsNothingAndDestroyGivesAFreshOne) {
    Logger::instance()->setEnabled(false);
    EXPECT_EQ(captured([] {
                  Logger::instance()->error("kestrel", "hidden");
                  Logger::instance()->log("kestrel", "hidden", 2);
              }),
              "");
    // The next instance() call makes a new logger, which starts enabled; this also undoes the
    // switch for later tests.
    Logger::destroyInstance();
    EXPECT_TRUE(Logger::instance()->isEnabled());
    EXPECT_EQ(captured([] { Logger::instance()->info("kestrel", "back"); }), "kestrel    info  back\n");
}

// Debug lines are off unless asked for: by the environment (SKYFORT_DEBUG, read when
// the logger is made) or by the switch.
TEST(Logger, DebugLinesOnlyWhenAskedFor) {
    struct Case {
        const char* environment;
        bool shown;
    } cases[] = {{nullptr, false}, {"", false}, {"0", false}, {"1", true}, {"yes", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.environment ? c.environment : "(unset)");
        const wren::test::ScopedEnv asked("SKYFORT_DEBUG",
                                          c.environment ? std::optional<std::string>(c.environment) : std::nullopt);
        // The variable has to be set before this, because the logger reads it when it is made. An
        // empty value and "0" count as not asked for, while "yes" works as well as "1".
        Logger::destroyInstance();
        EXPECT_EQ(Logger::instance()->isDebugEnabled(), c.shown);
        EXPECT_EQ(captured([] { Logger::instance()->debug("push", "alias set: result %d", 0); }),
                  c.shown ? "push    debug  alias set: result 0\n" : "");
    }
    // With the variable unset, the line below can come from the switch alone.
    const wren::test::ScopedEnv unasked("SKYFORT_DEBUG", std::nullopt);
    Logger::destroyInstance();
    Logger* logger = Logger::instance();
    logger->setDebugEnabled(true);
    EXPECT_EQ(captured([&] { logger->debug("video", "%s", "header"); }), "video    debug  header\n");
    // A disabled logger prints no debug line either.
    logger->setEnabled(false);
    EXPECT_EQ(captured([&] { logger->debug("video", "%s", "header"); }), "");
    // Drops the disabled logger, which would otherwise keep the following tests silent.
    Logger::destroyInstance();
}

TEST(Logger, LongMessagesAreCutToTheBuffer) {
    const std::string longText(10000, 'a');
    const std::string line = captured([&] { Logger::instance()->info("t", "%s", longText.c_str()); });
    // The limit applies to the message alone: kMessageBytes - 1 letters remain, one byte being
    // left for the terminator, and the prefix and newline come on top. The 10000 letters must stay
    // above that limit for the test to mean anything.
    EXPECT_EQ(line, "t    info  " + std::string(Logger::kMessageBytes - 1, 'a') + "\n");
}

}  // namespace
}  // namespace kestrel
