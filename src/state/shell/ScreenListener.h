#pragma once

#include "Kestrel/src/common/Kestrel.h"

// A screen's user-event listener: registered with the engine layer at most once however
// often it is asked, and taken off before it goes. The layer drops a removed listener
// at its next dispatch, so an object that is destroyed must stay until then: the
// screens here live as long as the state table.
class ScreenListener : public kestrel::UserEventListener {
public:
    void setListening(bool listening) {
        if (listening == listening_) return;
        listening_ = listening;
        if (listening) {
            kestrel::Kestrel::addUserEventListener(this);
        } else {
            kestrel::Kestrel::removeUserEventListener(this);
        }
    }
    bool isListening() const { return listening_; }

protected:
    ScreenListener() = default;
    ~ScreenListener() { setListening(false); }

private:
    bool listening_ = false;
};
