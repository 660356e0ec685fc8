#include "src/ui/ScreenWidgets.h"

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/common/Kestrel.h"
#include "src/ui/Tips.h"
#include "wren/ui/Button.h"
#include "wren/ui/Text.h"
#include "wren/ui/TextBMFont.h"
#include "wren/ui/Widget.h"
#include "wren/ui/WidgetLookup.h"

namespace screen {

const std::string& text(const char* id) { return kestrel::Kestrel::text(kestrel::HashString(id)); }

std::string format(const char* id, std::initializer_list<FormatArg> args, size_t limit) {
    return formatChecked(text(id), args, limit);
}

void setText(wren::ui::Widget* widget, const std::string& value) {
    if (auto* label = dynamic_cast<wren::ui::Text*>(widget)) {
        label->setString(value);
    } else if (auto* font = dynamic_cast<wren::ui::TextBMFont*>(widget)) {
        font->setString(value);
    } else if (auto* button = dynamic_cast<wren::ui::Button*>(widget)) {
        button->setTitleText(value);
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
    widget->setTouchEnabled(active);
}

void refusalTip(const std::string& value) { Tips::instance()->addTips(value.c_str(), true); }

}  // namespace screen
