// Every text the game can show is there in both languages it ships, "ENG" and "ZHO":
// each text id the code, the layouts, the design tables and the sample scripts name is
// looked up in both language files of the sample data. An id without its text shows an
// empty label, so a missing one fails here rather than only in the log.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "src/state/social/MailState.h"
#include "src/ui/CheckedFormat.h"
#include "src/ui/Tips.h"
#include "wren/base/StringUtils.h"
#include "wren/text/FontFreeType.h"

namespace {

namespace fs = std::filesystem;

const std::string kSource = SKYFORT_SOURCE_DIR;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A language file: a 32-bit count, then each id and its text after their 16-bit
// lengths, little-endian. The first text of an id stays, as the game keeps it. False
// for a file that ends before its records do.
bool readLanguage(const std::string& name, std::map<std::string, std::string>& texts) {
    const std::string bytes = readFile(kSource + "/assets/datafiles/language/" + name + ".mlt");
    size_t at = 0;
    const auto take = [&](size_t n, uint32_t& value) {
        if (bytes.size() - at < n) return false;
        value = 0;
        for (size_t i = 0; i < n; ++i) value |= uint32_t(uint8_t(bytes[at++])) << (8 * i);
        return true;
    };
    const auto piece = [&](std::string& out) {
        uint32_t size = 0;
        if (!take(2, size) || bytes.size() - at < size) return false;
        out = bytes.substr(at, size);
        at += size;
        return true;
    };
    uint32_t count = 0;
    if (!take(4, count)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        std::string id, text;
        if (!piece(id) || !piece(text)) return false;
        texts.emplace(id, text);
    }
    return at == bytes.size();
}

struct Languages {
    std::map<std::string, std::string> english, chinese;
    bool read = readLanguage("ENG", english) && readLanguage("ZHO", chinese);
};

const Languages& languages() {
    static const Languages loaded;
    return loaded;
}

// Ids the game makes at run time from a pattern, each with the ids it makes from the
// values the sample gives it. A pattern found in the sources but missing here fails
// the walk: the ids it makes must be listed before they can be checked.
const std::map<std::string, std::vector<std::string>> kMadeIds = {
    // The login reward's seven days.
    {"TID_CONSECUTIVE_DAY%d",
     {"TID_CONSECUTIVE_DAY1", "TID_CONSECUTIVE_DAY2", "TID_CONSECUTIVE_DAY3", "TID_CONSECUTIVE_DAY4",
      "TID_CONSECUTIVE_DAY5", "TID_CONSECUTIVE_DAY6", "TID_CONSECUTIVE_DAY7"}},
    // The sample campaign's three chapters.
    {"TID_PVE_CHAPTER%d", {"TID_PVE_CHAPTER1", "TID_PVE_CHAPTER2", "TID_PVE_CHAPTER3"}},
    // The big towns of the sample world map's area 7, in both races' names.
    {"TID_BIG_CITY_%d%s", {"TID_BIG_CITY_7", "TID_BIG_CITY_7_ORC"}},
    {"TID_BIG_CITY_%d", {"TID_BIG_CITY_7"}},
    {"TID_BIG_CITY_%d_ORC", {"TID_BIG_CITY_7_ORC"}},
    // The campaign level a daily task names (the sample's tasks table).
    {"TID_%d_NAME", {"TID_1203_NAME"}},
    {"TID_%d_NAME_ORC", {"TID_1203_NAME_ORC"}},
    // A troop's targets and favourite target: the tables' values 1 to 3.
    {"TID_TAGER%d", {"TID_TAGER1", "TID_TAGER2", "TID_TAGER3"}},
    {"TID_LOVE_ATTACK%d", {"TID_LOVE_ATTACK1", "TID_LOVE_ATTACK2", "TID_LOVE_ATTACK3"}},
    // The guild castle's member menu, entries 1 to 8 (sample/guilds.lua).
    {"TID_GUILD_MENU_",
     {"TID_GUILD_MENU_1", "TID_GUILD_MENU_2", "TID_GUILD_MENU_3", "TID_GUILD_MENU_4", "TID_GUILD_MENU_5",
      "TID_GUILD_MENU_6", "TID_GUILD_MENU_7", "TID_GUILD_MENU_8"}},
};

struct Walk {
    // Each id with the first file that names it.
    std::map<std::string, std::string> ids;
    // Patterns of made ids that kMadeIds does not list.
    std::set<std::string> unknownPatterns;
};

// The ids in the game's code and data: a text id ("TID_" or "TIP_" and letters, digits
// and underscores) where a string, a cell, an attribute or an element starts. A
// pattern holds a printf conversion or ends with "_" (joined to a number at run time);
// the bare prefix is a comment's way of naming the ids, not an id.
void findIds(const std::string& text, const std::string& where, Walk& walk) {
    const auto idLetter = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '%';
    };
    for (size_t at = text.find("TI"); at != std::string::npos; at = text.find("TI", at + 1)) {
        if (text.compare(at, 4, "TID_") != 0 && text.compare(at, 4, "TIP_") != 0) continue;
        if (at > 0 && std::string_view("\"',>\n").find(text[at - 1]) == std::string_view::npos) continue;
        size_t end = at + 4;
        while (end < text.size() && idLetter(text[end])) ++end;
        const std::string token = text.substr(at, end - at);
        if (token.size() == 4) continue;
        const bool pattern = token.find('%') != std::string::npos || token.back() == '_';
        if (!pattern) {
            walk.ids.emplace(token, where);
            continue;
        }
        const auto made = kMadeIds.find(token);
        if (made == kMadeIds.end()) {
            walk.unknownPatterns.insert(token + " (" + where + ")");
            continue;
        }
        for (const std::string& id : made->second) walk.ids.emplace(id, where);
    }
}

Walk walkSources() {
    static const std::set<std::string> kCode = {".cpp", ".h"};
    static const std::set<std::string> kData = {".lua", ".ejson", ".json", ".xml", ".cfg", ".csv", ".x"};
    Walk walk;
    const auto scan = [&](const fs::path& root, const std::set<std::string>& extensions) {
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
            if (!entry.is_regular_file() || !extensions.count(entry.path().extension().string())) continue;
            findIds(readFile(entry.path()), fs::relative(entry.path(), kSource).string(), walk);
        }
    };
    scan(kSource + "/src", kCode);
    scan(kSource + "/assets/datafiles", kData);
    return walk;
}

const Walk& sources() {
    static const Walk walked = walkSources();
    return walked;
}

// The printf conversions of a text in order ("%d", "%.2g", ...), "%%" left out.
std::vector<std::string> conversions(const std::string& text) {
    static const std::regex kConversion(R"(%[-+ #0]*[0-9]*(?:\.[0-9]*)?[a-zA-Z%])");
    std::vector<std::string> found;
    for (std::sregex_iterator it(text.begin(), text.end(), kConversion), end; it != end; ++it) {
        if (it->str() != "%%") found.push_back(it->str());
    }
    return found;
}

// The walk must see the ids of every kind of source, or the checks below would pass
// on an empty list.
TEST(TextIds, TheWalkFindsIdsInEveryKindOfSource) {
    const Walk& walk = sources();
    const struct {
        const char* id;
        const char* source;
    } rows[] = {
        {"TID_FIGHT", "src/"},                                        // a screen's code
        {"TID_BTN_INFO", "assets/datafiles/ui/Actionbutton.xml"},    // a configuration file
        {"TID_TOWN_HALL", "assets/datafiles/data/"},                 // a design table's cell
        {"TID_LANGUAGE_ZHO", "assets/datafiles/script/"},            // a sample script
        {"TID_GEM_PACK_1", "assets/datafiles/shop/shop.xml"},        // the shop's file
        {"TID_CONSECUTIVE_DAY7", "src/"},                            // made from a format
        {"TID_GUILD_MENU_8", "assets/datafiles/script/"},            // made by a script
    };
    for (const auto& row : rows) {
        const auto found = walk.ids.find(row.id);
        ASSERT_NE(found, walk.ids.end()) << row.id;
        EXPECT_EQ(found->second.rfind(row.source, 0), 0u) << row.id << " found in " << found->second;
    }
    EXPECT_GT(walk.ids.size(), 500u);
}

TEST(TextIds, EveryIdMadeAtRunTimeIsListed) {
    for (const std::string& pattern : sources().unknownPatterns) {
        ADD_FAILURE() << "text ids made from " << pattern << ": list the ids it makes in kMadeIds";
    }
}

TEST(TextIds, EveryIdTheGameUsesHasItsTextInBothLanguages) {
    const Languages& tables = languages();
    ASSERT_TRUE(tables.read) << "the sample's language files are missing or cut short";
    for (const auto& [id, where] : sources().ids) {
        for (const auto* table : {&tables.english, &tables.chinese}) {
            const char* language = table == &tables.english ? "ENG" : "ZHO";
            const auto text = table->find(id);
            EXPECT_TRUE(text != table->end() && !text->second.empty())
                << id << " (named in " << where << ") has no text in " << language;
        }
    }
}

// Both tables hold the same ids, every text is well-formed UTF-8 (a label keeps its
// old text for one that is not), and a format takes the same values in both languages,
// in a form the game's checked formatter fills (else the player sees the bare format).
TEST(TextIds, BothLanguagesHoldTheSameTextsAndFormats) {
    const Languages& tables = languages();
    ASSERT_TRUE(tables.read);
    for (const auto& [id, text] : tables.chinese) {
        EXPECT_TRUE(tables.english.count(id)) << id << " is in ZHO only";
    }
    for (const auto& [id, english] : tables.english) {
        const auto chinese = tables.chinese.find(id);
        if (chinese == tables.chinese.end()) {
            ADD_FAILURE() << id << " is in ENG only";
            continue;
        }
        for (const std::string* text : {&english, &chinese->second}) {
            std::u16string units;
            EXPECT_TRUE(wren::utf8ToUtf16(*text, units)) << id << ": not UTF-8";
            const std::vector<std::string> used = conversions(*text);
            if (used.empty()) continue;
            EXPECT_EQ(used, conversions(english)) << id << ": \"" << *text << "\" against \"" << english << "\"";
            // Filled with values of the kinds its conversions take, a format that the
            // formatter refuses comes back as it stands.
            std::vector<FormatArg> values;
            for (const std::string& c : used) {
                const char kind = c.back();
                if (kind == 's') {
                    values.emplace_back("name");
                } else if (kind == 'd' || kind == 'u') {
                    values.emplace_back(7);
                } else {
                    values.emplace_back(0.5);
                }
            }
            std::string filled;
            switch (values.size()) {
            case 1: filled = formatChecked(*text, {values[0]}); break;
            case 2: filled = formatChecked(*text, {values[0], values[1]}); break;
            case 3: filled = formatChecked(*text, {values[0], values[1], values[2]}); break;
            default: ADD_FAILURE() << id << ": more values than any screen passes"; continue;
            }
            EXPECT_NE(filled, *text) << id << ": the checked formatter refuses \"" << *text << "\"";
        }
    }
}

// Tips, mail titles and the names over buildings are drawn in the data's TrueType font,
// which must hold every letter of both languages (a letter it lacks is left out).
TEST(TextIds, TheDataFontHasEveryLetter) {
    const Languages& tables = languages();
    ASSERT_TRUE(tables.read);
    for (const std::string& file : std::set<std::string>{Tips::kFontFile, MailState::kTitleFont}) {
        wren::FontFreeType* font = wren::FontFreeType::create(kSource + "/assets/" + file, 24, wren::GlyphSet::DYNAMIC,
                                                              nullptr, false, 0);
        ASSERT_NE(font, nullptr) << file;
        std::set<char16_t> missing;
        for (const auto* table : {&tables.english, &tables.chinese}) {
            for (const auto& [id, text] : *table) {
                std::u16string units;
                if (!wren::utf8ToUtf16(text, units)) continue;
                for (const char16_t unit : units) {
                    wren::FontFreeType::GlyphBitmap glyph;
                    if (unit != u'\n' && unit != u' ' && !font->getGlyphBitmap(unit, glyph)) missing.insert(unit);
                }
            }
        }
        font->release();
        for (const char16_t unit : missing) ADD_FAILURE() << file << " has no letter U+" << std::hex << int(unit);
    }
}

}  // namespace
