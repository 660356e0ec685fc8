#include "src/ui/WidgetText.h"

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/common/Kestrel.h"
#include "wren/ui/Button.h"
#include "wren/ui/Text.h"
#include "wren/ui/TextBMFont.h"

void setWidgetText(wren::ui::Widget* widget, const std::string& text) {
    // A label draws its text anew on every change: the counters set the same text on
    // many frames, so an unchanged text is left alone.
    if (auto* label = dynamic_cast<wren::ui::Text*>(widget)) {
        if (label->getString() != text) label->setString(text);
    } else if (auto* bitmap = dynamic_cast<wren::ui::TextBMFont*>(widget)) {
        bitmap->setString(text);
    } else if (auto* button = dynamic_cast<wren::ui::Button*>(widget)) {
        if (button->getTitleText() != text) button->setTitleText(text);
    }
}

std::string languageText(const char* textId) { return kestrel::Kestrel::text(kestrel::HashString(textId)); }
