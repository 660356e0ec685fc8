#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "wren/math/Color.h"
#include "wren/text/IMEDelegate.h"
#include "wren/text/Label.h"

namespace wren {

class TextFieldTTF;

// Asked by a text field before each change; a true answer vetoes it (for onVisit:
// the field is not drawn).
class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool onTextFieldAttachWithIME(TextFieldTTF* /*sender*/) { return false; }
    virtual bool onTextFieldDetachWithIME(TextFieldTTF* /*sender*/) { return false; }
    virtual bool onTextFieldInsertText(TextFieldTTF* /*sender*/, const char* /*text*/, size_t /*length*/) {
        return false;
    }
    virtual bool onTextFieldDeleteBackward(TextFieldTTF* /*sender*/, const char* /*text*/, size_t /*length*/) {
        return false;
    }
    virtual bool onVisit(TextFieldTTF* /*sender*/, Renderer* /*renderer*/, const Mat4& /*transform*/,
                         uint32_t /*flags*/) {
        return false;
    }
};

// A label that takes keyboard text: it keeps what was typed, shows a placeholder in
// its own colour while empty, can show bullets instead of the text, and carries a
// blinking cursor (a label "I" named "cursor") after the last character while it is
// attached to the keyboard, in the middle of that character's line.
//
// The cursor lives among the field's siblings, under the field's parent, so that it
// is not clipped or laid out with the text; the field keeps its own reference to it
// and takes it away from there when the field goes.
class TextFieldTTF : public Label, public IMEDelegate {
public:
    static constexpr const char* kCursorName = "cursor";
    // The cursor draws above anything its parent holds.
    static constexpr int32_t kCursorZOrder = 1000000;
    static constexpr float kBlinkInterval = 0.5f;

    // Null when the field cannot be made.
    static TextFieldTTF* textFieldWithPlaceHolder(const std::string& placeHolder, const std::string& fontName,
                                                  float fontSize);

    ~TextFieldTTF() override;

    bool initWithPlaceHolder(const std::string& placeHolder, const std::string& fontName, float fontSize);

    void setDelegate(TextFieldDelegate* delegate) { delegate_ = delegate; }
    TextFieldDelegate* getDelegate() const { return delegate_; }

    // The typed text (never the placeholder or the bullets) and its character count.
    void setString(const std::string& text) override;
    const std::string& getString() const override { return inputText_; }
    int getCharCount() const { return charCount_; }

    void setTextColor(const Color4B& color) override;
    const Color4B& getInputTextColor() const { return inputTextColor_; }

    // ---- keyboard ----
    bool attachWithIME() override;
    bool detachWithIME() override;
    bool canAttachWithIME() override;
    bool canDetachWithIME() override;
    void didDetachWithIME() override { stopCursorBlink(); }
    // Text up to the first line feed is appended; a line feed ends the input.
    void insertText(const char* text, size_t length) override;
    // Takes the last character away (all its bytes).
    void deleteBackward() override;
    const std::string& getContentText() override { return inputText_; }

    // ---- placeholder and mask ----
    // Neither colour setter repaints the text shown now.
    const Color4B& getPlaceHolderColor() const { return placeHolderColor_; }
    void setPlaceHolderColor(const Color3B& color);
    void setPlaceHolderColor(const Color4B& color);
    void setPlaceHolder(const std::string& text);
    const std::string& getPlaceHolder() const { return placeHolder_; }
    // One bullet per byte of the text.
    void setSecureTextEntry(bool enabled);
    bool isSecureTextEntry() const { return secureTextEntry_; }

    // ---- cursor ----
    Label* getCursor() const { return cursor_; }
    bool isCursorBlinking() const { return cursorBlinking_; }
    void setCursorFontSize(int size);
    void updateCursor();
    void createCursor();
    void stopCursorBlink();

    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Label::visit;
    std::string getDescription() const override;

    // Characters of UTF-8 text: the bytes that are not continuation bytes.
    static int countCharacters(const char* text, size_t length);
    static int countCharacters(const std::string& text) { return countCharacters(text.data(), text.size()); }
    // The bytes of the last character of `text`: its lead byte and the continuation
    // bytes after it (1 for a lone byte); 0 for empty text.
    static size_t lastCharacterLength(const std::string& text);

protected:
    TextFieldTTF();

    void blinkCursor(float dt);
    // What the label shows for a non-empty text.
    std::string shownText() const;
    // The end of the text shown (the start of an empty line) in the field's points.
    Vec2 textEnd();
    Size lineSize(const std::string& text) const;

    TextFieldDelegate* delegate_ = nullptr;
    int charCount_ = 0;
    std::string inputText_;
    std::string placeHolder_;
    Color4B placeHolderColor_{127, 127, 127, 255};
    Color4B inputTextColor_{255, 255, 255, 255};
    bool secureTextEntry_ = false;
    Label* cursor_ = nullptr;
    bool cursorBlinking_ = false;
};

}  // namespace wren
