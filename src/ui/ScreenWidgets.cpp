#include "src/ui/ScreenWidgets.h"

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/common/Kestrel.h"
#include "wren/ui/Button.h"
#include "wren/ui/ImageView.h"
#include "wren/ui/Text.h"
#include "wren/ui/TextField.h"
#include "wren/ui/Widget.h"

void setWidgetText(wren::ui::Widget* widget, const std::string& text) {
    // A label draws its text anew at every change: an unchanged text is left alone.
    if (auto* label = dynamic_cast<wren::ui::Text*>(widget)) {
        if (label->getString() != text) label->setString(text);
    } else if (auto* button = dynamic_cast<wren::ui::Button*>(widget)) {
        if (button->getTitleText() != text) button->setTitleText(text);
    }
}

std::string widgetText(wren::ui::Widget* widget) {
    if (auto* label = dynamic_cast<wren::ui::Text*>(widget)) return label->getString();
    if (auto* button = dynamic_cast<wren::ui::Button*>(widget)) return button->getTitleText();
    if (auto* field = dynamic_cast<wren::ui::TextField*>(widget)) return field->getText();
    return {};
}

void showWidget(wren::ui::Widget* widget, bool shown) {
    if (!widget) return;
    widget->setVisible(shown);
    widget->setEnabled(shown);
}

wren::ui::Widget* childWidget(wren::ui::Widget* parent, const std::string& name) {
    return parent ? parent->getChildWidgetByName(name) : nullptr;
}

std::string translatedText(const char* textId) {
    return kestrel::Kestrel::text(kestrel::HashString(textId ? textId : ""));
}

void onTouchEnded(wren::ui::Widget* widget, std::function<void()> action) {
    if (!widget) return;
    widget->setTouchEnabled(true);
    widget->addTouchEventListener([action = std::move(action)](wren::Ref*, wren::ui::Widget::TouchEventType type) {
        if (type == wren::ui::Widget::TouchEventType::ENDED) action();
    });
}

void loadFrame(wren::ui::Widget* widget, const std::string& frame) {
    if (auto* image = dynamic_cast<wren::ui::ImageView*>(widget)) {
        image->loadTexture(frame, wren::ui::Widget::TextureResType::PLIST);
    }
}
