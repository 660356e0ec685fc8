/*
 * Writes text to either of two widget kinds by trying a cast to each, and looks up translations by
 * the hash of the key.
 */
#include "src/ui/WidgetText.h"

#include "Kestrel/src/common/Kestrel.h"
#include "wren/ui/Button.h"
#include "wren/ui/Text.h"

void setLabelOrTitle(wren::ui::Widget* widget, const std::string& text) {
    if (auto* label = dynamic_cast<wren::ui::Text*>(widget)) {
        label->setString(text);
    } else if (auto* button = dynamic_cast<wren::ui::Button*>(widget)) {
        button->setTitleText(text);
    }
}

std::string translatedText(const std::string& key) { return kestrel::Kestrel::text(kestrel::HashString(key)); }
