#pragma once

#include <string>

namespace wren::ui {
class Widget;
}

// A label's text or a button's title; any other widget (and null) is left alone.
void setLabelOrTitle(wren::ui::Widget* widget, const std::string& text);
// The text of the current language under that key.
std::string translatedText(const std::string& key);
