#pragma once

#include <cstddef>
#include <vector>

#include "wren/text/IMEDelegate.h"

namespace wren {

// The one route of keyboard text into the engine. The platform view hands it typed
// text, backspaces and the keyboard's show and hide notices; text goes to the one
// attached delegate, notices to every registered delegate, newest first.
class IMEDispatcher {
public:
    // Made on first use and kept for the process.
    static IMEDispatcher* getInstance();

    // Null and delegates already registered are ignored.
    void addDelegate(IMEDelegate* delegate);
    // Forgetting the attached delegate clears the attachment without telling it.
    void removeDelegate(IMEDelegate* delegate);
    bool isRegistered(const IMEDelegate* delegate) const;
    IMEDelegate* getAttachedDelegate() const { return attached_; }

    // The attached delegate, if any, must agree to let go, then the new one to attach.
    bool attachDelegateWithIME(IMEDelegate* delegate);
    bool detachDelegateWithIME(IMEDelegate* delegate);

    // Ignored for null or empty text and when nothing is attached.
    void dispatchInsertText(const char* text, size_t length);
    void dispatchDeleteBackward();

    void dispatchKeyboardWillShow(KeyboardNotificationInfo& info);
    void dispatchKeyboardDidShow(KeyboardNotificationInfo& info);
    void dispatchKeyboardWillHide(KeyboardNotificationInfo& info);
    void dispatchKeyboardDidHide(KeyboardNotificationInfo& info);

private:
    IMEDispatcher() = default;

    // A delegate may register or leave while hearing a notice: the walk goes over a
    // copy and skips those gone meanwhile.
    template <typename Notice>
    void notifyAll(Notice notice);

    std::vector<IMEDelegate*> delegates_;
    IMEDelegate* attached_ = nullptr;
};

}  // namespace wren
