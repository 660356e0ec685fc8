#include "wren/text/LabelLayout.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>

#include "wren/base/Director.h"
#include "wren/base/StringUtils.h"
#include "wren/text/Label.h"

namespace wren {

namespace {

void trimTrailingWhiteSpace(std::u16string& units) {
    while (!units.empty() && isUnicodeSpace(units.back())) units.pop_back();
}

// Heights and pen positions come from font data: whole pixels kept within int.
int wholePixels(double value) {
    return static_cast<int>(std::clamp(value, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

bool onlySpaces(const std::u16string& units) {
    return std::all_of(units.begin(), units.end(), [](char16_t c) { return c == u' '; });
}

// Names a missing letter in a log line as UTF-8 text (at most three bytes and the end mark).
// One unit is a whole letter unless it is half of a surrogate pair: that half is no
// character at all, and a log line of it would not be text, so it reads "?". Encoded here
// straight from the unit, without a string built, converted and then overwritten.
void letterAsUtf8(char16_t unit, char (&out)[4]) {
    const unsigned code = unit;
    if (code >= 0xD800 && code <= 0xDFFF) {
        out[0] = '?';
        out[1] = '\0';
    } else if (code < 0x80) {
        out[0] = static_cast<char>(code);
        out[1] = '\0';
    } else if (code < 0x800) {
        out[0] = static_cast<char>(0xC0 | (code >> 6));
        out[1] = static_cast<char>(0x80 | (code & 0x3F));
        out[2] = '\0';
    } else {
        out[0] = static_cast<char>(0xE0 | (code >> 12));
        out[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (code & 0x3F));
        out[3] = '\0';
    }
}

}  // namespace

bool LabelLayout::layoutLetters(Label& label) {
    const std::u16string& text = label.utf16Text_;
    const int count = static_cast<int>(text.size());
    label.visibleLetterCount_ = 0;
    if (count == 0) return false;

    const float csf = Director::getInstance()->getContentScaleFactor();
    const float lineHeight = label.commonLineHeight_;
    const int textHeight = std::max(wholePixels(static_cast<double>(lineHeight) * label.lineCount_), 0);
    int y = textHeight;
    float keptHeight = static_cast<float>(textHeight);
    if (label.labelHeight_ > 0) {
        const float boxHeight = csf * static_cast<float>(label.labelHeight_);
        // Only whole lines fit.
        if (boxHeight < static_cast<float>(textHeight) && lineHeight > 0.0f) {
            keptHeight = lineHeight * static_cast<float>(wholePixels(boxHeight / lineHeight));
        }
        switch (label.vAlignment_) {
        case TextVAlignment::BOTTOM: y = wholePixels(keptHeight); break;
        case TextVAlignment::CENTER: y = wholePixels((static_cast<double>(boxHeight) + keptHeight) * 0.5); break;
        case TextVAlignment::TOP: y = wholePixels(boxHeight); break;
        default: y = textHeight; break;
        }
    }

    int64_t penX = 0;
    int64_t longest = 0;
    // A letter the atlas lacks leaves the previous definition here, marked invalid.
    LetterDefinition definition;
    int lastAdvance = 0;
    float lastWidth = 0.0f;
    for (int i = 0; i < count; ++i) {
        const char16_t unit = text[static_cast<size_t>(i)];
        int offsetX = -1, offsetY = -1, advance = -1;
        if (label.fontAtlas_->getLetterDefinition(unit, definition)) {
            offsetX = static_cast<int>(definition.offsetX);
            offsetY = static_cast<int>(definition.offsetY);
            advance = definition.xAdvance;
        }
        if (unit == u'\n') {
            label.storeHiddenLetter(i);
            y = wholePixels(static_cast<double>(y) - lineHeight);
            if (static_cast<float>(y) < lineHeight) break;
            penX = 0;
            continue;
        }
        const int kerning = static_cast<size_t>(i) < label.horizontalKernings_.size()
                                ? label.horizontalKernings_[static_cast<size_t>(i)]
                                : 0;
        const Vec2 position(static_cast<float>(offsetX + penX + kerning) / csf,
                            static_cast<float>(static_cast<int64_t>(y) - offsetY) / csf);
        label.storeLetter(position, definition, i);
        if (definition.valid) {
            penX += kerning + advance;
            longest = std::max(longest, penX);
        } else {
            char letter[4];
            letterAsUtf8(unit, letter);
            log("WARNING: can't find letter definition in font file for letter: %s (U+%04X)", letter,
                static_cast<unsigned>(unit));
        }
        lastAdvance = advance;
        lastWidth = definition.width;
    }

    float width = static_cast<float>(longest);
    // The last glyph is not cut where it reaches past its advance.
    if (static_cast<float>(lastAdvance) < csf * lastWidth) {
        width = static_cast<float>(longest - lastAdvance) + csf * lastWidth;
    }
    const float height = label.labelHeight_ > 0 ? csf * static_cast<float>(label.labelHeight_) : keptHeight;
    label.setContentSize(Size(width / csf, height / csf));
    return true;
}

bool LabelLayout::wrapLines(Label& label) {
    const int limit = label.visibleLetterCount_;
    const std::u16string& text = label.utf16Text_;
    const std::vector<Label::LetterRecord>& letters = label.letters_;
    std::u16string result;
    result.reserve(static_cast<size_t>(limit));
    std::u16string word;
    word.reserve(25);
    const float scaleX = label.getScaleX();
    const auto lineWidth = static_cast<float>(label.maxLineWidth_);
    float wordStart = -1.0f;
    float lineStart = -1.0f;
    bool inWord = false;
    bool lineStarted = false;
    int placed = 0;
    int skipped = 0;
    // The word ends the line it is on.
    auto endLine = [&] {
        trimTrailingWhiteSpace(word);
        word += u'\n';
        result += word;
        word.clear();
        inWord = lineStarted = false;
        wordStart = lineStart = -1.0f;
    };

    while (skipped + placed < limit) {
        // Letters without a definition are passed over; their newlines still end lines.
        while (skipped + placed < limit && !letters[static_cast<size_t>(skipped + placed)].def.valid) {
            if (text[static_cast<size_t>(skipped + placed)] == u'\n') endLine();
            ++skipped;
        }
        if (skipped + placed >= limit) break;

        const auto index = static_cast<size_t>(skipped + placed);
        const char16_t c = text[index];
        const Label::LetterRecord& record = letters[index];
        if (!inWord) wordStart = scaleX * record.position.x;
        if (!lineStarted) lineStart = wordStart;

        if (isUnicodeSpace(c)) {
            word += c;
            result += word;
            word.clear();
            inWord = false;
            lineStarted = true;
            wordStart = -1.0f;
        } else if (!isCJKUnicode(c) && !word.empty() && isCJKUnicode(word.back())) {
            result += word;
            word.clear();
            word += c;
            inWord = false;
            lineStarted = true;
            wordStart = -1.0f;
        } else if (scaleX * (record.position.x + record.contentSize.width) - lineStart <= lineWidth) {
            word += c;
            inWord = lineStarted = true;
        } else if (!isCJKUnicode(c)) {
            // The word moves to the next line.
            word += c;
            if (onlySpaces(result)) {
                result.clear();
            } else {
                trimTrailingWhiteSpace(result);
                if (!result.empty()) result += u'\n';
            }
            inWord = true;
            lineStarted = false;
            lineStart = -1.0f;
        } else if (word.empty() && !lineStarted) {
            // A CJK letter wider than a whole line: it keeps a line of its own rather
            // than being moved to a new line again and again.
            word += c;
            inWord = lineStarted = true;
        } else {
            // A CJK letter that does not fit starts the next line; it is looked at again there.
            endLine();
            continue;
        }
        ++placed;
    }
    result += word;
    label.utf16Text_ = std::move(result);
    label.countLines();
    label.computeKernings();
    return true;
}

bool LabelLayout::alignLines(Label& label) {
    const int limit = label.visibleLetterCount_;
    const std::u16string& text = label.utf16Text_;
    std::vector<Label::LetterRecord>& letters = label.letters_;
    if (label.contentSize_.width < static_cast<float>(label.labelWidth_)) {
        label.setContentSize(Size(static_cast<float>(label.labelWidth_), label.contentSize_.height));
    }
    const float width = label.contentSize_.width;

    int lineLength = 0;
    int lineNumber = 0;
    int done = 0;
    for (int ctr = 0; ctr <= limit; ++ctr) {
        const char16_t unit = static_cast<size_t>(ctr) < text.size() ? text[static_cast<size_t>(ctr)] : u'\0';
        if (unit != u'\0' && unit != u'\n') {
            ++lineLength;
            continue;
        }
        if (lineLength == 0) {
            ++lineNumber;
            continue;
        }
        const auto last = static_cast<size_t>(done + lineLength - 1 + lineNumber);
        if (last < letters.size() && letters[last].def.valid) {
            const float right = letters[last].position.x + letters[last].contentSize.width;
            float shift = 0.0f;
            switch (label.hAlignment_) {
            case TextHAlignment::RIGHT: shift = width - right; break;
            case TextHAlignment::CENTER: shift = width * 0.5f - right * 0.5f; break;
            default: break;
            }
            if (shift != 0.0f) {
                for (int k = 0; k < lineLength; ++k) {
                    const auto index = static_cast<size_t>(done + lineNumber + k);
                    if (index < letters.size()) letters[index].position.x += shift;
                }
            }
        }
        done += lineLength;
        ++lineNumber;
        lineLength = 0;
    }
    return true;
}

}  // namespace wren
