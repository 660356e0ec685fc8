/*
 * Holds the live text delegates and the one attached to the keyboard, and passes typed text and
 * keyboard notices on to them. A delegate's constructor and destructor keep the list current, so
 * an entry is never owned here. Attaching asks the current holder and then the newcomer before
 * anything changes. Since those answers run foreign code, membership is checked again after each
 * of them.
 */
#include "wren/text/IMEDispatcher.h"

#include <algorithm>

namespace wren {

namespace {

// getContentText returns a reference, so the default empty string has to outlive the call; the
// local static provides that.
const std::string& emptyText() {
    static const std::string empty;
    return empty;
}

}  // namespace

// ---- the delegate's defaults --------------------------------------------------

IMEDelegate::IMEDelegate() { IMEDispatcher::getInstance()->addDelegate(this); }

// The derived part is already gone here, so leaving the list must not call the delegate's hooks.
IMEDelegate::~IMEDelegate() { IMEDispatcher::getInstance()->removeDelegate(this); }

bool IMEDelegate::attachWithIME() { return IMEDispatcher::getInstance()->attachDelegateWithIME(this); }

bool IMEDelegate::detachWithIME() { return IMEDispatcher::getInstance()->detachDelegateWithIME(this); }

void IMEDelegate::insertText(const char* /*text*/, size_t /*length*/) {}

const std::string& IMEDelegate::getContentText() { return emptyText(); }

void IMEDelegate::keyboardWillShow(KeyboardNotificationInfo& /*info*/) {}
void IMEDelegate::keyboardDidShow(KeyboardNotificationInfo& /*info*/) {}
void IMEDelegate::keyboardWillHide(KeyboardNotificationInfo& /*info*/) {}
void IMEDelegate::keyboardDidHide(KeyboardNotificationInfo& /*info*/) {}

// ---- the dispatcher -----------------------------------------------------------

IMEDispatcher* IMEDispatcher::getInstance() {
    // Never destroyed: delegates leave it from their destructors, some of which run
    // while the process exits.
    static IMEDispatcher* instance = new IMEDispatcher();
    return instance;
}

// Compares addresses and never reads through the pointer, which is why it can be asked about a
// delegate that may have been destroyed.
bool IMEDispatcher::isRegistered(const IMEDelegate* delegate) const {
    return delegate && std::find(delegates_.begin(), delegates_.end(), delegate) != delegates_.end();
}

void IMEDispatcher::addDelegate(IMEDelegate* delegate) {
    if (!delegate || isRegistered(delegate)) return;
    // Insertion at the front makes notifyAll walk from newest to oldest.
    delegates_.insert(delegates_.begin(), delegate);
}

void IMEDispatcher::removeDelegate(IMEDelegate* delegate) {
    if (!isRegistered(delegate)) return;
    if (attached_ == delegate) attached_ = nullptr;
    delegates_.erase(std::find(delegates_.begin(), delegates_.end(), delegate));
}

bool IMEDispatcher::attachDelegateWithIME(IMEDelegate* delegate) {
    if (!isRegistered(delegate)) return false;
    // The answers come from the fields' delegates, whose code may destroy either
    // field; a destroyed delegate has left the list and, when attached, the attachment.
    IMEDelegate* old = attached_;
    // A refusal from either side returns before attached_ changes. Attaching the delegate that is
    // already attached goes through the same questions and gets both the detach and the attach
    // hook.
    if (old && !old->canDetachWithIME()) return false;
    if (!isRegistered(delegate) || !delegate->canAttachWithIME()) return false;
    if (!isRegistered(delegate)) return false;
    // If the answers destroyed or detached the old delegate, attached_ no longer equals it and its
    // hook is skipped.
    if (old && attached_ == old) {
        attached_ = nullptr;
        old->didDetachWithIME();
    }
    attached_ = delegate;
    delegate->didAttachWithIME();
    return true;
}

bool IMEDispatcher::detachDelegateWithIME(IMEDelegate* delegate) {
    if (!delegate || delegate != attached_ || !delegate->canDetachWithIME()) return false;
    if (delegate != attached_) return false;  // the answer's code detached it, or destroyed it
    // Cleared before the hook, so code run from it already finds nothing attached.
    attached_ = nullptr;
    delegate->didDetachWithIME();
    return true;
}

void IMEDispatcher::dispatchInsertText(const char* text, size_t length) {
    if (!text || length == 0 || !attached_) return;
    attached_->insertText(text, length);
}

void IMEDispatcher::dispatchDeleteBackward() {
    if (attached_) attached_->deleteBackward();
}

template <typename Notice>
void IMEDispatcher::notifyAll(Notice notice) {
    const std::vector<IMEDelegate*> listeners = delegates_;
    for (IMEDelegate* delegate : listeners) {
        // Delegates that register during the walk are not in the copy and first hear the next
        // notice.
        if (isRegistered(delegate)) notice(delegate);
    }
}

void IMEDispatcher::dispatchKeyboardWillShow(KeyboardNotificationInfo& info) {
    notifyAll([&info](IMEDelegate* d) { d->keyboardWillShow(info); });
}

void IMEDispatcher::dispatchKeyboardDidShow(KeyboardNotificationInfo& info) {
    notifyAll([&info](IMEDelegate* d) { d->keyboardDidShow(info); });
}

void IMEDispatcher::dispatchKeyboardWillHide(KeyboardNotificationInfo& info) {
    notifyAll([&info](IMEDelegate* d) { d->keyboardWillHide(info); });
}

void IMEDispatcher::dispatchKeyboardDidHide(KeyboardNotificationInfo& info) {
    notifyAll([&info](IMEDelegate* d) { d->keyboardDidHide(info); });
}

}  // namespace wren
