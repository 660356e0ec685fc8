// Which of the libraries the program opens on demand a run really opens, read from the
// dynamic loader's own log of the program run in a process of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/src/app/ProgramFixture.h"
#include "tests/support/TempDir.h"

namespace {

// What the loader logged for the run (one file per process, named after the prefix).
std::string loaderLog(const std::string& folder) {
    std::string text;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind("loader.", 0) != 0) continue;
        std::ifstream in(entry.path());
        std::ostringstream all;
        all << in.rdbuf();
        text += all.str();
    }
    return text;
}

// A library is in the process once the loader has mapped it; asking whether it is there
// (as the program does before a library's first use) is logged too, but maps nothing.
bool mapped(const std::string& log, const std::string& soname) {
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("file=" + soname + " ") != std::string::npos &&
            line.find("generating link map") != std::string::npos) {
            return true;
        }
    }
    return false;
}

TEST(ProgramLibraries, ARunOpensOnlyTheLibrariesItUses) {
    if (!skyfort::test::canDraw()) GTEST_SKIP() << "no headless OpenGL ES 2 context on this machine";
    const std::vector<std::string> onDemand{"libcurl.so.4", "libSDL2-2.0.so.0", "libopenal.so.1", "libsndfile.so.1"};
    struct Row {
        const char* what;
        std::vector<std::string> arguments;
        std::vector<std::string> opened;
    };
    const Row rows[] = {
        // The game's start-up draws its first frame without going online, opening a
        // window or playing a sound.
        {"game start-up", {"--headless", "--frames", "1"}, {}},
        // The particles scene writes its sounds and plays them at once.
        {"particles scene", {"--headless", "--scene", "particles", "--frames", "1"}, {"libopenal.so.1", "libsndfile.so.1"}},
    };
    for (const Row& row : rows) {
        wren::test::TempDir dir;
        ASSERT_FALSE(dir.path().empty());
        // Read by the loader of the child only: this process's loader read its settings
        // when it started.
        setenv("LD_DEBUG", "files", 1);
        setenv("LD_DEBUG_OUTPUT", dir.file("loader").c_str(), 1);
        const int status = skyfort::test::runProgramProcess(row.arguments, dir.path());
        unsetenv("LD_DEBUG");
        unsetenv("LD_DEBUG_OUTPUT");
        ASSERT_EQ(status, 0) << row.what;
        const std::string log = loaderLog(dir.path());
        ASSERT_TRUE(mapped(log, "libEGL.so.1")) << row.what << ": the loader wrote no log";
        for (const std::string& soname : onDemand) {
            const bool expected = std::find(row.opened.begin(), row.opened.end(), soname) != row.opened.end();
            EXPECT_EQ(mapped(log, soname), expected) << row.what << ": " << soname;
        }
    }
}

}  // namespace
