#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>

#include "src/ui/CheckedFormat.h"
#include "wren/base/Ref.h"

namespace wren::ui {
class TextField;
class Widget;
}

// What the screens and windows do with their widgets and texts, in one place: texts
// by id in the current language (the language files may come from a download, so a
// text used as a format goes through the checked formatter), a widget's text whatever
// kind of label it is, and lookups that take a missing parent.
namespace screen {

// Holds a reference for the length of a call that may let the object go (a button
// that closes its screen); null holds nothing.
class Held {
public:
    explicit Held(wren::Ref* ref) : ref_(ref) {
        if (ref_) ref_->retain();
    }
    ~Held() {
        if (ref_) ref_->release();
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

private:
    wren::Ref* ref_;
};

// The id's text in the current language; empty when the language lacks it.
const std::string& text(const char* id);
// The id's text as a format filled with the arguments (see formatChecked).
std::string format(const char* id, std::initializer_list<FormatArg> args, size_t limit = kCheckedFormatBytes);
// On a label, a bitmap-font label or a button's title; any other widget and null are
// left alone.
void setText(wren::ui::Widget* widget, const std::string& text);
// The first direct child widget of that name; null for a null parent.
wren::ui::Widget* child(const wren::ui::Widget* parent, const char* name);
// The first widget of that name in the tree, the root first; null for a null root.
wren::ui::Widget* find(wren::ui::Widget* root, const char* name);
// Null is left alone.
void setVisible(wren::ui::Widget* widget, bool visible);
// Shown and touchable, or neither.
void setActive(wren::ui::Widget* widget, bool active);
// A refusal's tip line (orange).
void refusalTip(const std::string& text);
// Has the field say, by a refusal's tip of the id's text (a format taking the field's
// maximum length), that what the player types past its maximum is left out: once for
// the text it stopped at, not at every key pressed against it.
void sayInputLimit(wren::ui::TextField* field, const char* textId);

}  // namespace screen

// The players' screens' names for the same chores, and a few more. Each takes a null
// widget as missing and does nothing with it, as the screens skip widgets their layout
// lacks.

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
