#pragma once

#include <vector>

// A window that the back action can close: its own way of closing itself. One that
// goes away takes itself off the stack, however it went (a screen torn down with the
// scene under it, say): the stack never holds a window that is gone.
class KeyBackListener {
public:
    virtual ~KeyBackListener();
    virtual void onKeyBack() = 0;
};

// The windows that the back key (or a close button) can close, most recently
// opened on top. Open windows add themselves and take themselves off again; the
// stack never owns them. Main thread only.
class KeyBackController {
public:
    static KeyBackController* instance();

    virtual ~KeyBackController() = default;

    // Pushes the listener, unless it stands anywhere in the stack already (its place
    // then stays as it is).
    void addListener(KeyBackListener* listener);
    // Wherever it stands; the others keep their order. Nothing when absent.
    void removeListener(KeyBackListener* listener);
    // Takes the top entry off, then lets it close itself. Nothing on an empty stack.
    void back();
    // Takes the top entry off without calling it.
    void dropTop();
    // Closes every window but the bottom one: as many rounds as there are entries
    // above it at the start; a round that finds the stack empty does nothing.
    void popToBottom();

    const std::vector<KeyBackListener*>& listeners() const { return stack_; }

private:
    KeyBackController();
    // Pops the top entry and calls it; false on an empty stack.
    bool popAndCall();

    std::vector<KeyBackListener*> stack_;
};
