// The sample's language files, "ENG" and "ZHO", made from one plain table of texts
// (scripts/sample_texts.tsv): a line an id, then its English and its Chinese text,
// separated by tabs. Empty lines and lines starting with '#' are notes. In a text,
// "\n" stands for a line break, "\t" for a tab and "\\" for a backslash.
//
// A language file is a 32-bit count, then per text its id and its text, each after a
// 16-bit length, all little-endian, in the table's order.
#pragma once

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

struct SampleText {
    std::string id, english, chinese;
};

namespace sample_texts {

// The reader takes at most this many bytes of an id or a text.
constexpr size_t kMaxBytes = 1024;

inline bool unescape(const std::string& field, std::string& out) {
    out.clear();
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\') {
            out += field[i];
            continue;
        }
        if (++i == field.size()) return false;
        switch (field[i]) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case '\\': out += '\\'; break;
        default: return false;
        }
    }
    return true;
}

inline std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> fields;
    size_t from = 0;
    for (size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1) {
        fields.push_back(line.substr(from, tab - from));
    }
    fields.push_back(line.substr(from));
    return fields;
}

inline std::string languageFile(const std::vector<SampleText>& texts, bool chinese) {
    std::string out;
    auto put = [&out](size_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    put(texts.size(), 4);
    for (const SampleText& t : texts) {
        const std::string& text = chinese ? t.chinese : t.english;
        put(t.id.size(), 2);
        out += t.id;
        put(text.size(), 2);
        out += text;
    }
    return out;
}

}  // namespace sample_texts

// The whole table, or false with a message naming the line that is wrong: a line
// without exactly three fields, an empty text, an id given twice, a bad escape or a
// text longer than the game reads.
inline bool readSampleTexts(const std::string& path, std::vector<SampleText>& texts) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot read\n", path.c_str());
        return false;
    }
    std::set<std::string> ids;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.empty() || line[0] == '#') continue;
        const std::vector<std::string> fields = sample_texts::splitTabs(line);
        SampleText text;
        const bool ok = fields.size() == 3 && sample_texts::unescape(fields[0], text.id) &&
                        sample_texts::unescape(fields[1], text.english) &&
                        sample_texts::unescape(fields[2], text.chinese) && !text.id.empty() &&
                        !text.english.empty() && !text.chinese.empty() &&
                        text.id.size() <= sample_texts::kMaxBytes &&
                        text.english.size() <= sample_texts::kMaxBytes &&
                        text.chinese.size() <= sample_texts::kMaxBytes;
        if (!ok) {
            std::fprintf(stderr, "%s:%d: want an id, its English and its Chinese text, tab-separated\n",
                         path.c_str(), number);
            return false;
        }
        if (!ids.insert(text.id).second) {
            std::fprintf(stderr, "%s:%d: %s is given twice\n", path.c_str(), number, text.id.c_str());
            return false;
        }
        texts.push_back(std::move(text));
    }
    return true;
}
