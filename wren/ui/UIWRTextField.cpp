/*
 * Filters keyboard input on its way into TextFieldTTF and keeps the masked display in step with
 * it. insertText cuts incoming text to the width still free, passes on what is left and then
 * rebuilds the mask from inputText_. onEnter makes the object its own delegate, so the onTextField
 * callbacks raise flags on the same object, and these stay up until a caller clears them. The
 * prefix helpers step by whole characters, so their cuts fall between UTF-8 sequences.
 */
#include "wren/ui/UIWRTextField.h"

#include <algorithm>
#include <cstring>

#include "wren/base/StringUtils.h"

namespace wren::ui {

namespace {

// Widths add up byte by byte: the first byte of a longer character brings the whole 2 and its
// continuation bytes 0, so a three-byte character gives 2 + 0 + 0 = 2.
int byteWidth(unsigned char byte) {
    if (byte < 0x80) return 1;
    return isUtf8ContinuationByte(byte) ? 0 : 2;
}

// The bytes of the character starting at `at`: its first byte and the continuation
// bytes after it.
size_t characterLength(const std::string& text, size_t at) {
    // Starting past the first byte makes the result at least 1, so the loops that advance by it
    // come to an end.
    size_t end = at + 1;
    while (end < text.size() && isUtf8ContinuationByte(static_cast<unsigned char>(text[end]))) ++end;
    return end - at;
}

}  // namespace

UIWRTextField* UIWRTextField::create(const std::string& placeHolder, const std::string& fontName, int fontSize) {
    auto* field = new UIWRTextField();
    if (!field->initWithPlaceHolder("", fontName, static_cast<float>(fontSize))) {
        delete field;
        return nullptr;
    }
    field->autorelease();
    if (!placeHolder.empty()) field->setPlaceHolder(placeHolder);
    return field;
}

// The renderer never runs: attaching resumes what the blinking cursor needs.
void UIWRTextField::onEnter() { setDelegate(this); }

int UIWRTextField::textWidth(const std::string& text) {
    int width = 0;
    for (char c : text) width += byteWidth(static_cast<unsigned char>(c));
    return width;
}

size_t UIWRTextField::prefixWithinWidth(const std::string& text, int width) {
    size_t kept = 0;
    int used = 0;
    while (kept < text.size()) {
        const int w = byteWidth(static_cast<unsigned char>(text[kept]));
        if (used + w > width) break;
        used += w;
        kept += characterLength(text, kept);
    }
    return kept;
}

size_t UIWRTextField::prefixWithinBytes(const std::string& text, size_t bytes) {
    size_t kept = 0;
    while (kept < text.size()) {
        const size_t n = characterLength(text, kept);
        if (kept + n > bytes) break;
        kept += n;
    }
    return kept;
}

void UIWRTextField::insertText(const char* text, size_t length) {
    if (!text) return;
    // Text stops at a zero byte; the count passed on never reaches past it.
    std::string inserted(text, strnlen(text, length));
    length = std::min(length, inserted.size());
    // A lone newline is passed on even when the field is full.
    if (inserted != "\n" && maxLengthEnabled_) {
        const int used = textWidth(inputText_);
        const int remaining = maxLength_ - used;
        if (remaining <= 0) {
            inputRefusedFlag_ = true;
            if (passwordEnabled_) setPasswordText(inputText_);
            return;
        }
        // With a maximum of 5 and "abc" typed, 2 units are free: "def" is cut to "de" and the
        // refusal is flagged.
        if (textWidth(inserted) + used > maxLength_) {
            inputRefusedFlag_ = true;
            // Whole characters only: a cut inside one would hand broken UTF-8 on.
            inserted.resize(prefixWithinWidth(inserted, remaining));
            length = inserted.size();
        }
    }
    TextFieldTTF::insertText(inserted.c_str(), length);
    if (passwordEnabled_ && charCount_ >= 1) setPasswordText(inputText_);
}

void UIWRTextField::deleteBackward() {
    TextFieldTTF::deleteBackward();
    if (charCount_ >= 1 && passwordEnabled_) setPasswordText(inputText_);
}

bool UIWRTextField::onTextFieldAttachWithIME(TextFieldTTF* /*sender*/) {
    attachWithIMEFlag_ = true;
    return false;
}

bool UIWRTextField::onTextFieldDetachWithIME(TextFieldTTF* /*sender*/) {
    detachWithIMEFlag_ = true;
    return false;
}

bool UIWRTextField::onTextFieldInsertText(TextFieldTTF* /*sender*/, const char* text, size_t length) {
    if (length == 1 && text[0] == '\n') return false;
    insertTextFlag_ = true;
    return maxLengthEnabled_ && charCount_ >= maxLength_;
}

bool UIWRTextField::onTextFieldDeleteBackward(TextFieldTTF* /*sender*/, const char* /*text*/, size_t /*length*/) {
    deleteBackwardFlag_ = true;
    return false;
}

void UIWRTextField::setPasswordStyleText(const std::string& styleText) {
    // The mask must be one unit wide, as setPasswordText repeats it once per unit; any other
    // string leaves the old mask in place.
    if (styleText.size() != 1) return;
    const auto c = static_cast<unsigned char>(styleText[0]);
    if (c <= ' ' || c >= 127) return;
    passwordStyleText_ = styleText;
}

void UIWRTextField::setPasswordText(const std::string& text) {
    // A two-byte character and an "a" have width 3 and show three mask characters, or two when the
    // maximum is 2.
    int count = textWidth(text);
    if (maxLengthEnabled_ && count > maxLength_) count = maxLength_;
    std::string masked;
    for (int i = 0; i < count; ++i) masked += passwordStyleText_;
    Label::setString(masked);
}

}  // namespace wren::ui
