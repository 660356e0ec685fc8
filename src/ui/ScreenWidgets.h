#pragma once

#include <functional>
#include <string>

namespace wren::ui {
class Widget;
}  // namespace wren::ui

// The small widget chores the screens share. Each takes a null widget as missing and
// does nothing with it, as the screens skip widgets their layout lacks.

// A label's text or a button's title; nothing for other widgets.
void setWidgetText(wren::ui::Widget* widget, const std::string& text);
// The same read back; empty for other widgets.
std::string widgetText(wren::ui::Widget* widget);
// Visible and enabled together, as the screens show and hide their panels.
void showWidget(wren::ui::Widget* widget, bool shown);
// A direct child by name; null for a null parent.
wren::ui::Widget* childWidget(wren::ui::Widget* parent, const std::string& name);
// The translated text of a text id ("TID_...").
std::string translatedText(const char* textId);
// Runs `action` at the end of each touch on the widget, whose touch it switches on.
void onTouchEnded(wren::ui::Widget* widget, std::function<void()> action);
// Shows the sprite frame in an image widget; nothing for other widgets.
void loadFrame(wren::ui::Widget* widget, const std::string& frame);
