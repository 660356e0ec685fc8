#pragma once

// The lines a run of the program may print, as the README lists them ("What a run
// prints"): on standard output the battle's trace lines (the block pools' counts at the
// end, the video reader's lines each time a video is read) and the lines the battle,
// replay and defend scenes end with; on standard error nothing unless SKYFORT_DEBUG asks
// for the log.

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "Kestrel/src/common/Logger.h"
#include "src/app/Program.h"
#include "wren/base/Ref.h"

namespace skyfort::test {

inline const std::vector<std::regex>& printedLines() {
    static const std::vector<std::regex> lines = {
        std::regex("MemoryNodeMgr size[0-9]+"),
        std::regex("VideoHeader Format of (System|File  ) .*"),
        std::regex("Video DateType -?[0-9]+, DateSize[0-9]+"),
        std::regex("-?[0-9]+, x = -?[0-9]+\\.[0-9]{6}, y = -?[0-9]+\\.[0-9]{6}"),
        std::regex("getFightTime -?[0-9]+"),
        std::regex("VideoReadSuccess"),
        std::regex("VideoReadFail! .*"),
        std::regex("battle over after [0-9]+ ticks, final digest [0-9a-f]{16}"),
        std::regex("replay over after [0-9]+ ticks: .*"),
        std::regex("defend: stars .* colour [0-9]+ [0-9]+ [0-9]+ video .*"),
    };
    return lines;
}

inline std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The lines of `output` the README does not list.
inline std::vector<std::string> unlistedLines(const std::string& output) {
    std::vector<std::string> unlisted;
    for (const std::string& line : linesOf(output)) {
        bool listed = false;
        for (const std::regex& pattern : printedLines()) listed = listed || std::regex_match(line, pattern);
        if (!listed) unlisted.push_back(line);
    }
    return unlisted;
}

// What the game in this process prints on either stream while this lives, with the logs
// as the program ships them (off): the test's own failures print on standard output
// too, and then show among the lines.
class ShippedOutput {
public:
    ShippedOutput()
        : loggerWasOn_(kestrel::Logger::instance()->isEnabled()), engineLogWasOn_(wren::isLogEnabled()) {
        Program::setLogsOn(false);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
    }
    // Left early (a fatal failure inside), what was printed is printed again, so that
    // the failure's own lines are not lost.
    ~ShippedOutput() {
        if (done_) return;
        finish();
        std::fputs(out_.c_str(), stdout);
        std::fputs(err_.c_str(), stderr);
    }
    ShippedOutput(const ShippedOutput&) = delete;
    ShippedOutput& operator=(const ShippedOutput&) = delete;

    // The lines the README does not list, on standard output, then everything on
    // standard error.
    void expectOnlyListed(const std::string& what) {
        finish();
        for (const std::string& line : unlistedLines(out_)) ADD_FAILURE() << what << " printed: " << line;
        EXPECT_EQ(err_, "") << what;
    }

private:
    void finish() {
        if (done_) return;
        done_ = true;
        out_ = testing::internal::GetCapturedStdout();
        err_ = testing::internal::GetCapturedStderr();
        Program::setLogsOn(true);
        kestrel::Logger::instance()->setEnabled(loggerWasOn_);
        wren::setLogEnabled(engineLogWasOn_);
    }
    bool loggerWasOn_;
    bool engineLogWasOn_;
    bool done_ = false;
    std::string out_;
    std::string err_;
};

}  // namespace skyfort::test
