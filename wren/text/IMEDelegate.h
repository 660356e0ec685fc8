#pragma once

#include <cstddef>
#include <string>

#include "wren/math/Geometry.h"

namespace wren {

// The keyboard's frame before and after a show or hide, in GL-view coordinates, and
// how long its animation takes.
struct KeyboardNotificationInfo {
    Rect begin;
    Rect end;
    float duration = 0.0f;
};

// Anything that takes keyboard text. Every delegate hears the keyboard come and go;
// only the one attached to the keyboard (through the IME dispatcher) receives text.
// A delegate registers itself when constructed and leaves when destroyed.
class IMEDelegate {
public:
    virtual ~IMEDelegate();

    IMEDelegate(const IMEDelegate&) = delete;
    IMEDelegate& operator=(const IMEDelegate&) = delete;

    virtual bool attachWithIME();
    virtual bool detachWithIME();

    // Whether the dispatcher may make this delegate the attached one, or take it away.
    virtual bool canAttachWithIME() { return false; }
    virtual void didAttachWithIME() {}
    virtual bool canDetachWithIME() { return false; }
    virtual void didDetachWithIME() {}

    // `length` bytes of UTF-8 text.
    virtual void insertText(const char* text, size_t length);
    virtual void deleteBackward() {}
    virtual const std::string& getContentText();

    virtual void keyboardWillShow(KeyboardNotificationInfo& info);
    virtual void keyboardDidShow(KeyboardNotificationInfo& info);
    virtual void keyboardWillHide(KeyboardNotificationInfo& info);
    virtual void keyboardDidHide(KeyboardNotificationInfo& info);

protected:
    IMEDelegate();
};

}  // namespace wren
