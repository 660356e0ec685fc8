#pragma once

#include <cstddef>
#include <string>

#include "wren/text/TextFieldTTF.h"

namespace wren::ui {

// The renderer of the text field widget: a keyboard text field that is its own
// delegate, limits the text to a width, can mask it, and raises a flag for each thing
// that happened, which the widget turns into events once per frame.
//
// Width: an ASCII character counts 1, any other character 2, whatever its bytes.
class UIWRTextField : public TextFieldTTF, public TextFieldDelegate {
public:
    // Null when the field cannot be made.
    static UIWRTextField* create(const std::string& placeHolder, const std::string& fontName, int fontSize);

    void onEnter() override;

    // The text is first cut, at a character boundary, to the width still free.
    void insertText(const char* text, size_t length) override;
    void deleteBackward() override;

    bool onTextFieldAttachWithIME(TextFieldTTF* sender) override;
    bool onTextFieldDetachWithIME(TextFieldTTF* sender) override;
    bool onTextFieldInsertText(TextFieldTTF* sender, const char* text, size_t length) override;
    bool onTextFieldDeleteBackward(TextFieldTTF* sender, const char* text, size_t length) override;

    void setMaxLengthEnabled(bool enabled) { maxLengthEnabled_ = enabled; }
    bool isMaxLengthEnabled() const { return maxLengthEnabled_; }
    void setMaxLength(int length) { maxLength_ = length; }
    int getMaxLength() const { return maxLength_; }
    void setPasswordEnabled(bool enabled) { passwordEnabled_ = enabled; }
    bool isPasswordEnabled() const { return passwordEnabled_; }
    // Only one printable ASCII character is taken.
    void setPasswordStyleText(const std::string& styleText);
    const std::string& getPasswordStyleText() const { return passwordStyleText_; }
    // Shows the mask once per width unit of `text`, no wider than the maximum.
    void setPasswordText(const std::string& text);

    void setAttachWithIME(bool attach) { attachWithIMEFlag_ = attach; }
    bool getAttachWithIME() const { return attachWithIMEFlag_; }
    void setDetachWithIME(bool detach) { detachWithIMEFlag_ = detach; }
    bool getDetachWithIME() const { return detachWithIMEFlag_; }
    void setInsertText(bool insert) { insertTextFlag_ = insert; }
    bool getInsertText() const { return insertTextFlag_; }
    void setDeleteBackward(bool deleted) { deleteBackwardFlag_ = deleted; }
    bool getDeleteBackward() const { return deleteBackwardFlag_; }
    // Typing the maximum length left out, in part or whole, since the flag was cleared.
    void setInputRefused(bool refused) { inputRefusedFlag_ = refused; }
    bool getInputRefused() const { return inputRefusedFlag_; }

    // Width of UTF-8 text in the units above.
    static int textWidth(const std::string& text);
    // The bytes of the longest run of whole characters from the start of `text`
    // that is at most `width` wide.
    static size_t prefixWithinWidth(const std::string& text, int width);
    // The bytes of the longest run of whole characters from the start of `text`
    // that is at most `bytes` long.
    static size_t prefixWithinBytes(const std::string& text, size_t bytes);

protected:
    UIWRTextField() = default;

    bool maxLengthEnabled_ = false;
    int maxLength_ = 0;
    bool passwordEnabled_ = false;
    std::string passwordStyleText_ = "*";
    bool attachWithIMEFlag_ = false;
    bool detachWithIMEFlag_ = false;
    bool insertTextFlag_ = false;
    bool deleteBackwardFlag_ = false;
    bool inputRefusedFlag_ = false;
};

}  // namespace wren::ui
