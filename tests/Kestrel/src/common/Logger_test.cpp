#include "Kestrel/src/common/Logger.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace kestrel {
namespace {

std::string captured(const std::function<void()>& write) {
    testing::internal::CaptureStderr();
    write();
    return testing::internal::GetCapturedStderr();
}

TEST(Logger, LinesCarryTagLevelAndMessage) {
    Logger* logger = Logger::instance();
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
    Logger::destroyInstance();
    EXPECT_TRUE(Logger::instance()->isEnabled());
    EXPECT_EQ(captured([] { Logger::instance()->info("kestrel", "back"); }), "kestrel    info  back\n");
}

TEST(Logger, LongMessagesAreCutToTheBuffer) {
    const std::string longText(10000, 'a');
    const std::string line = captured([&] { Logger::instance()->info("t", "%s", longText.c_str()); });
    EXPECT_EQ(line, "t    info  " + std::string(Logger::kMessageBytes - 1, 'a') + "\n");
}

}  // namespace
}  // namespace kestrel
