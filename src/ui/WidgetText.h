#pragma once

#include <string>

namespace wren::ui {
class Widget;
}

// Shows the text on a label, a bitmap-font label or a button's title; any other
// widget, or none, is left as it is.
void setWidgetText(wren::ui::Widget* widget, const std::string& text);

// The language text of a text id in the language now loaded; "" for an id without one.
std::string languageText(const char* textId);
