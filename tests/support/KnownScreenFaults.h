#pragma once

// The list of the screen faults known today (tests/src/screens/known-faults.txt), so
// that the screen check passes while they wait to be mended, and fails on any other:
// one fault a line,
//
//     <width>x<height> <language> <screen> <rule> <path>
//
// as ScreenFault::key() writes the last three; "*" for the resolution or the language
// stands for each one a run of that screen has (the fault occurs in all of them). A line
// that starts with "#" is a comment. A run of the check
// (one design resolution, one language, the screens it shows) compares what it found
// with the lines for it: a fault the list lacks fails, and so does a listed line that no
// longer occurs, so that the list only shrinks. SKYFORT_SCREEN_FAULTS=1 prints every
// fault a run finds, in the list's form, for whoever mends them.

#include <functional>
#include <string>
#include <vector>

#include "tests/support/ScreenCheck.h"

namespace skyfort::test {

class KnownScreenFaults {
public:
    struct Line {
        std::string resolution;
        std::string language;
        std::string screen;
        std::string rule;
        std::string path;
        int number = 0;

        std::string text() const;
    };

    // What one run's faults make of the list.
    struct Comparison {
        // Found, not listed: new faults.
        std::vector<std::string> unlisted;
        // Listed for the run, not found: mended (the line goes).
        std::vector<std::string> gone;
    };

    // The list of the source tree.
    static std::string defaultFile();
    // The line of a fault of a run.
    static std::string lineOf(const std::string& resolution, const std::string& language, const ScreenFault& fault);
    // Whether SKYFORT_SCREEN_FAULTS asks for every fault to be printed.
    static bool printRequested();

    // False with the reason for a file that does not read or a line that does not
    // parse (a resolution not WxH, a language not three capitals, an unknown rule).
    bool load(const std::string& file, std::string& error);
    // The lines of a run: its resolution and language, and the screens it shows.
    Comparison compare(const std::string& resolution, const std::string& language,
                       const std::vector<ScreenFault>& found,
                       const std::function<bool(const std::string& screen)>& shows) const;
    const std::vector<Line>& lines() const { return lines_; }

private:
    std::vector<Line> lines_;
};

}  // namespace skyfort::test
