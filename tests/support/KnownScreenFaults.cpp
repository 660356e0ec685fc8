/*
 * Holds the list of known faults and sets one run's faults against it. load turns the file into
 * lines_, stopping at the first bad line, and compare reads lines_, so with a list never loaded
 * every fault of a run comes out as unlisted. Both sides are compared as whole strings, five
 * fields with one space between them, so the last three fields as compare joins them must match
 * ScreenFault::key() to the character.
 */
#include "tests/support/KnownScreenFaults.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

namespace skyfort::test {

namespace {

bool isResolution(const std::string& text) {
    if (text == "*") return true;
    const size_t x = text.find('x');
    if (x == std::string::npos || x == 0 || x + 1 == text.size()) return false;
    // Apart from the first x, every character has to be a digit: 1136x640 passes, while 1136x640x2
    // fails on its second x and -1x640 on its sign.
    for (size_t i = 0; i < text.size(); ++i) {
        if (i != x && !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

bool isLanguage(const std::string& text) {
    if (text == "*") return true;
    if (text.size() != 3) return false;
    for (char c : text) {
        if (!std::isupper(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

}  // namespace

std::string KnownScreenFaults::Line::text() const {
    return resolution + " " + language + " " + screen + " " + rule + " " + path;
}

std::string KnownScreenFaults::defaultFile() { return SKYFORT_SOURCE_DIR "/tests/src/screens/known-faults.txt"; }

std::string KnownScreenFaults::lineOf(const std::string& resolution, const std::string& language,
                                      const ScreenFault& fault) {
    return resolution + " " + language + " " + fault.key();
}

bool KnownScreenFaults::printRequested() {
    const char* value = std::getenv("SKYFORT_SCREEN_FAULTS");
    // Unset, empty and exactly 0 mean no; anything else, 00 or false included, means yes.
    return value && *value && std::string(value) != "0";
}

bool KnownScreenFaults::load(const std::string& file, std::string& error) {
    // Emptied before the file is opened, so a failed load leaves no lines of an earlier list, only
    // those read before the bad one.
    lines_.clear();
    std::ifstream in(file);
    if (!in) {
        error = "cannot read " + file;
        return false;
    }
    std::string text;
    for (int number = 1; std::getline(in, text); ++number) {
        while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
        const size_t first = text.find_first_not_of(" \t");
        // Paths may hold "#" (a later sibling of the same name): only whole lines are comments.
        if (first == std::string::npos || text[first] == '#') continue;
        std::istringstream fields(text);
        Line line;
        line.number = number;
        fields >> line.resolution >> line.language >> line.screen >> line.rule;
        // The path is the rest of the line and not one more word, so a path with spaces in it
        // stays whole.
        std::getline(fields, line.path);
        const size_t start = line.path.find_first_not_of(' ');
        line.path = start == std::string::npos ? std::string() : line.path.substr(start);
        ScreenRule rule;
        const std::string where = file + ":" + std::to_string(number) + ": ";
        if (!isResolution(line.resolution)) {
            error = where + "\"" + line.resolution + "\" is no WIDTHxHEIGHT";
            return false;
        }
        if (!isLanguage(line.language)) {
            error = where + "\"" + line.language + "\" is no language";
            return false;
        }
        if (!screenRuleFromName(line.rule, rule)) {
            error = where + "\"" + line.rule + "\" is no rule";
            return false;
        }
        if (line.path.empty()) {
            error = where + "no widget path";
            return false;
        }
        lines_.push_back(std::move(line));
    }
    return true;
}

KnownScreenFaults::Comparison KnownScreenFaults::compare(
    const std::string& resolution, const std::string& language, const std::vector<ScreenFault>& found,
    const std::function<bool(const std::string& screen)>& shows) const {
    // A "*" line stands for one line of each resolution or language the run has.
    std::set<std::string> listed;
    for (const Line& line : lines_) {
        if ((line.resolution == resolution || line.resolution == "*") &&
            (line.language == language || line.language == "*") && shows(line.screen)) {
            // Written with the run's own resolution and language, so that a "*" line can equal a
            // found one; a "*" line and an exact one for the same fault become one entry of the
            // set.
            listed.insert(resolution + " " + language + " " + line.screen + " " + line.rule + " " + line.path);
        }
    }
    std::set<std::string> seen;
    Comparison out;
    for (const ScreenFault& fault : found) {
        const std::string line = lineOf(resolution, language, fault);
        // A fault found twice in the run is reported once.
        if (!seen.insert(line).second) continue;
        if (!listed.count(line)) out.unlisted.push_back(line);
    }
    // Lines for screens this run does not show were kept out of listed, so they are not called
    // gone.
    for (const std::string& line : listed) {
        if (!seen.count(line)) out.gone.push_back(line);
    }
    return out;
}

}  // namespace skyfort::test
