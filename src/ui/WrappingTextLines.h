#pragma once

#include "wren/ui/TextField.h"

// The line counter of a multi-line text field whose renderer breaks lines only at
// blanks: when typing makes the text reach the next whole number of field widths, a
// blank goes in as if typed, so that the line breaks there. One counter serves a field
// (and its clones) for the whole run.
//
// Deleting only lowers the counter: it never takes away a character the player typed.
class WrappingTextLines {
public:
    // The field's insert and delete events; others change nothing.
    void onFieldEvent(wren::ui::TextField* field, wren::ui::TextField::EventType type);
    // After the program set the field's text: one line per whole field width, plus one.
    void followText(wren::ui::TextField* field);
    int lines() const { return lines_; }

    // The width of the field's whole text in its font name and size.
    static float textWidth(const wren::ui::TextField* field);

private:
    int lines_ = 1;
};
