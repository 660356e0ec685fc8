/*
 * Gives the screens small helpers for finding, filling, showing and wiring widgets, and for
 * fetching translated texts. The widget helpers accept a null widget and then do nothing or return
 * null or an empty text, so a layout that lacks a widget needs no check by the caller. Several of
 * the global functions at the end only forward to the screen namespace.
 */
#include "src/ui/ScreenWidgets.h"

#include <memory>
#include <optional>

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/common/Kestrel.h"
#include "src/ui/Tips.h"
#include "wren/ui/Button.h"
#include "wren/ui/ImageView.h"
#include "wren/ui/Text.h"
#include "wren/ui/TextBMFont.h"
#include "wren/ui/TextField.h"
#include "wren/ui/Widget.h"
#include "wren/ui/WidgetLookup.h"

namespace screen {

// A null id is looked up as an empty string. The result is a reference, while translatedText hands
// out a copy.
const std::string& text(const char* id) { return kestrel::Kestrel::text(kestrel::HashString(id ? id : "")); }

std::string format(const char* id, std::initializer_list<FormatArg> args, size_t limit) {
    // The translated text is the format, so a translation whose conversions don't fit the
    // arguments is shown unfilled.
    return formatChecked(text(id), args, limit);
}

void setText(wren::ui::Widget* widget, const std::string& value) {
    // A label draws its text anew at every change: an unchanged text is left alone.
    if (auto* label = dynamic_cast<wren::ui::Text*>(widget)) {
        if (label->getString() != value) label->setString(value);
    } else if (auto* font = dynamic_cast<wren::ui::TextBMFont*>(widget)) {
        if (font->getString() != value) font->setString(value);
    } else if (auto* button = dynamic_cast<wren::ui::Button*>(widget)) {
        if (button->getTitleText() != value) button->setTitleText(value);
    }
}

wren::ui::Widget* child(const wren::ui::Widget* parent, const char* name) {
    return parent ? parent->getChildWidgetByName(name) : nullptr;
}

wren::ui::Widget* find(wren::ui::Widget* root, const char* name) {
    return root ? wren::ui::findWidgetByName(root, name) : nullptr;
}

void setVisible(wren::ui::Widget* widget, bool visible) {
    if (widget) widget->setVisible(visible);
}

void setActive(wren::ui::Widget* widget, bool active) {
    if (!widget) return;
    widget->setVisible(active);
    // Touch follows visibility here, whereas showWidget switches the enabled state instead.
    widget->setTouchEnabled(active);
}

void refusalTip(const std::string& value) { Tips::instance()->addTips(value.c_str(), true); }

void sayInputLimit(wren::ui::TextField* field, const char* textId) {
    if (!field || !textId) return;
    // Shared by the copies of the callback the field makes for each call.
    auto saidAt = std::make_shared<std::optional<std::string>>();
    // The id is copied into the callback, which may run long after the caller's textId is gone.
    field->setInputRefusedCallback([id = std::string(textId), saidAt](wren::ui::TextField* sender) {
        // One tip per text: further refused input while the text stays the same is silent. The
        // optional starts without a value, so the first refusal is told even when the field is
        // empty.
        if (*saidAt == sender->getText()) return;
        *saidAt = sender->getText();
        // The limit is read at the moment of refusal, so a limit changed later is shown correctly.
        // It is the only argument, so the text has room for one conversion.
        refusalTip(format(id.c_str(), {sender->getMaxLength()}));
    });
}

}  // namespace screen

void setWidgetText(wren::ui::Widget* widget, const std::string& text) { screen::setText(widget, text); }

std::string widgetText(wren::ui::Widget* widget) {
    if (auto* label = dynamic_cast<wren::ui::Text*>(widget)) return label->getString();
    if (auto* font = dynamic_cast<wren::ui::TextBMFont*>(widget)) return font->getString();
    if (auto* button = dynamic_cast<wren::ui::Button*>(widget)) return button->getTitleText();
    // Text fields can be read here, but setWidgetText leaves them unchanged.
    if (auto* field = dynamic_cast<wren::ui::TextField*>(widget)) return field->getText();
    return {};
}

void showWidget(wren::ui::Widget* widget, bool shown) {
    if (!widget) return;
    widget->setVisible(shown);
    widget->setEnabled(shown);
}

wren::ui::Widget* childWidget(wren::ui::Widget* parent, const std::string& name) {
    return screen::child(parent, name.c_str());
}

std::string translatedText(const char* textId) { return screen::text(textId); }

void onTouchEnded(wren::ui::Widget* widget, std::function<void()> action) {
    if (!widget) return;
    widget->setTouchEnabled(true);
    // The listener owns the action, so whatever the action captures by reference must outlive the
    // listener. The action must not be empty, since calling an empty std::function throws. Touch
    // events other than ENDED are ignored.
    widget->addTouchEventListener([action = std::move(action)](wren::Ref*, wren::ui::Widget::TouchEventType type) {
        if (type == wren::ui::Widget::TouchEventType::ENDED) action();
    });
}

void loadFrame(wren::ui::Widget* widget, const std::string& frame) {
    // The cast filters out null as well as widgets of another kind, which keep their look.
    if (auto* image = dynamic_cast<wren::ui::ImageView*>(widget)) {
        image->loadTexture(frame, wren::ui::Widget::TextureResType::PLIST);
    }
}
