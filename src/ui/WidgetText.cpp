#include "src/ui/WidgetText.h"

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/common/Kestrel.h"
#include "wren/ui/Button.h"
#include "wren/ui/Text.h"
#include "wren/ui/TextBMFont.h"

void setWidgetText(wren::ui::Widget* widget, const std::string& text) {
    if (auto* label = dynamic_cast<wren::ui::Text*>(widget)) {
        label->setString(text);
    } else if (auto* bitmap = dynamic_cast<wren::ui::TextBMFont*>(widget)) {
        bitmap->setString(text);
    } else if (auto* button = dynamic_cast<wren::ui::Button*>(widget)) {
        button->setTitleText(text);
    }
}

std::string languageText(const char* textId) { return kestrel::Kestrel::text(kestrel::HashString(textId)); }
