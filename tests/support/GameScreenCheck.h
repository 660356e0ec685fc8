#pragma once

// The screen check (ScreenCheck.h) over the game: the running scene's screens named by
// their states, one run's faults compared with the list of known ones
// (KnownScreenFaults.h). Any test that has the game running can check what it shows:
//
//     skyfort::test::ScreenCheck check(skyfort::test::gameScreenNamer("play"), skyfort::test::gameForeignText(),
//                                      skyfort::test::gameFloatingTips());
//     ... play ...
//     faults.insert(faults.end(), ...check.checkRunningScene());
//     skyfort::test::expectKnownFaults({1136, 640, "ENG"}, "play", faults);

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/common/MutiLanguageSet.h"
#include "src/app/AppGame.h"
#include "src/state/shell/BaseAppState.h"
#include "src/ui/Tips.h"
#include "tests/support/KnownScreenFaults.h"
#include "tests/support/ScreenCheck.h"
#include "wren/base/Director.h"
#include "wren/ui/Layout.h"

namespace skyfort::test {

// A design resolution of the sample data with a language it ships.
struct ScreenSetting {
    int width;
    int height;
    const char* language;

    std::string resolution() const { return std::to_string(width) + "x" + std::to_string(height); }
    // The stored language of the player's settings file: its index in the game's table.
    int languageIndex() const {
        for (int i = 0; i < AppGame::kLanguageCount; ++i) {
            if (std::string(AppGame::kLanguageCodes[i]) == language) return i;
        }
        return 0;
    }
    std::string settingsFile() const { return "<lan value=\"" + std::to_string(languageIndex()) + "\"/>"; }
    std::string name() const { return resolution() + "_" + language; }
};

// The three design resolutions of datafiles/ui/gui.cfg, in both shipped languages.
inline const std::vector<ScreenSetting>& screenSettings() {
    static const std::vector<ScreenSetting> settings = {
        {1136, 640, "ENG"}, {1136, 640, "ZHO"}, {960, 640, "ENG"},
        {960, 640, "ZHO"},  {1024, 768, "ENG"}, {1024, 768, "ZHO"},
    };
    return settings;
}

// A text of the other shipped language on the game's screens: shown whole, the English
// of an id whose Chinese differs while the game speaks Chinese, or the other way round
// (a word a layout or a script wrote in one language only). Texts both languages share
// belong to neither.
inline ScreenCheck::ForeignText gameForeignText() {
    struct Tables {
        std::set<std::string> english;
        std::set<std::string> chinese;
    };
    static const Tables tables = [] {
        Tables t;
        std::set<std::string> shared;
        std::ifstream in(SKYFORT_SOURCE_DIR "/scripts/sample_texts.tsv");
        for (std::string line; std::getline(in, line);) {
            if (line.empty() || line[0] == '#') continue;
            const size_t first = line.find('\t');
            const size_t second = first == std::string::npos ? first : line.find('\t', first + 1);
            if (second == std::string::npos) continue;
            const std::string english = line.substr(first + 1, second - first - 1);
            const std::string chinese = line.substr(second + 1);
            if (english == chinese) {
                shared.insert(english);
            } else {
                t.english.insert(english);
                t.chinese.insert(chinese);
            }
        }
        for (const std::string& text : t.english) {
            if (t.chinese.count(text)) shared.insert(text);
        }
        for (const std::string& text : shared) {
            t.english.erase(text);
            t.chinese.erase(text);
        }
        return t;
    }();
    // The language of the texts in force: the game's, or the one a scene loads.
    return [](const std::string& shown) {
        const kestrel::MutiLanguageSet* texts = kestrel::Kestrel::languageSet();
        if (!texts || texts->language().empty()) return false;
        const bool chinese = texts->language() == "ZHO";
        return (chinese ? tables.english : tables.chinese).count(shown) > 0;
    };
}

// A state's tree is the screen of the state's name, after "<run>:"; other top-level
// nodes keep their own names.
inline ScreenCheck::ScreenNamer gameScreenNamer(const std::string& run) {
    return [run](const wren::Node* top) -> std::string {
        for (const auto& [id, state] : AppGame::instance()->states()) {
            if (state->root() == top) return run + ":" + state->name().str();
        }
        return std::string();
    };
}

// The game's floating tips, which stand over whatever screen is up until they fade, laid
// in the middle half of the screen's height: a line just above the middle, a few older
// ones over it. A line laid beyond (a tip so long that it wraps climbs over the home's
// resources and its warning of an attack) covers what it crosses.
inline ScreenCheck::Floating gameFloatingTips() {
    return [](const wren::Node* top) {
        if (!dynamic_cast<const Tips*>(top)) return wren::Rect();
        const wren::Size size = wren::Director::getInstance()->getWinSize();
        return wren::Rect(0.0f, size.height * 0.25f, size.width, size.height * 0.5f);
    };
}

// Each resource's one picture, the heads-up display's (the home sheet's frames), and the
// words that show a picture or its widget is of it.
inline std::vector<ResourcePictureOf> gameResourcePictures() {
    const std::vector<std::string> none = {"bar", "pack", "loading", "back"};
    const std::string sheet = "datafiles/ui/image/home.plist";
    return {
        {"crystal", "home_crystal.png", {"crystal", "stone"}, none, sheet},
        {"magic water", "home_magic.png", {"magicspring", "magic", "spring", "water"}, none, sheet},
        {"gems", "home_gem.png", {"gem", "diamond"}, none, sheet},
        {"", "", {"resicon"}, none, ""},
    };
}

// Whether a line's screen is one of the run's.
inline bool screenOfRun(const std::string& screen, const std::string& run) {
    return screen.compare(0, run.size() + 1, run + ":") == 0 || screen == run;
}

// The known faults of the source tree, read once.
inline const KnownScreenFaults& knownScreenFaults() {
    static const KnownScreenFaults list = [] {
        KnownScreenFaults known;
        std::string error;
        if (!known.load(KnownScreenFaults::defaultFile(), error)) ADD_FAILURE() << error;
        return known;
    }();
    return list;
}

// A run's faults against the list: each must be listed, and each line listed for the
// run must have been found. Top-level nodes that are no state are the run's too.
// SKYFORT_SCREEN_FAULTS=1 prints them all, as lines of the list.
// `onlyScreen`, or else SKYFORT_SCREEN_ONLY (say "game:ShopState"), narrows the faults and
// the lines to that screen's, for whoever works on one screen.
inline void expectKnownFaults(const ScreenSetting& setting, const std::string& run,
                              std::vector<ScreenFault> faults, std::string onlyScreen = "") {
    if (onlyScreen.empty()) {
        if (const char* only = std::getenv("SKYFORT_SCREEN_ONLY")) onlyScreen = only;
    }
    for (ScreenFault& fault : faults) {
        if (!screenOfRun(fault.screen, run)) fault.screen = run + ":" + fault.screen;
    }
    if (!onlyScreen.empty()) {
        std::erase_if(faults, [&onlyScreen](const ScreenFault& fault) { return fault.screen != onlyScreen; });
    }
    if (KnownScreenFaults::printRequested()) {
        // The run first: scripts/screen-faults.sh tells from it which settings a run has.
        std::printf("screen run: %s %s %s\n", setting.resolution().c_str(), setting.language, run.c_str());
        std::set<std::string> printed;
        for (const ScreenFault& fault : faults) {
            const std::string line = KnownScreenFaults::lineOf(setting.resolution(), setting.language, fault);
            if (printed.insert(line).second) std::printf("screen fault: %s    # %s\n", line.c_str(), fault.detail.c_str());
        }
    }
    const KnownScreenFaults::Comparison comparison = knownScreenFaults().compare(
        setting.resolution(), setting.language, faults,
        [&run, &onlyScreen](const std::string& screen) {
            return onlyScreen.empty() ? screenOfRun(screen, run) : screen == onlyScreen;
        });
    std::string unlisted;
    for (const std::string& line : comparison.unlisted) unlisted += "\n  " + line;
    std::string gone;
    for (const std::string& line : comparison.gone) gone += "\n  " + line;
    EXPECT_TRUE(comparison.unlisted.empty())
        << comparison.unlisted.size() << " screen faults not in " << KnownScreenFaults::defaultFile()
        << " (SKYFORT_SCREEN_FAULTS=1 prints each with its boxes):" << unlisted;
    EXPECT_TRUE(comparison.gone.empty()) << comparison.gone.size() << " lines of "
                                         << KnownScreenFaults::defaultFile()
                                         << " no longer occur: take them out" << gone;
}

}  // namespace skyfort::test
