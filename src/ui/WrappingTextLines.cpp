/*
 * Measures a field's text as one unbroken line and keeps lines_ at the whole field widths it
 * fills, plus one. Typing raises the count and deleting lowers it: in a field 200 wide, text of
 * 205 makes it 2, and shrinking from 3 lines to 390 gives 2.
 */
#include "src/ui/WrappingTextLines.h"

#include <cmath>
#include <limits>

#include "wren/text/Label.h"
#include "wren/ui/UIWRTextField.h"

float WrappingTextLines::textWidth(const wren::ui::TextField* field) {
    if (!field || field->getText().empty()) return 0.0f;
    wren::Label* label = wren::Label::createWithFont(field->getText(), field->getFontName(),
                                                     static_cast<float>(field->getFontSize()));
    return label ? label->getContentSize().width : 0.0f;
}

void WrappingTextLines::onFieldEvent(wren::ui::TextField* field, wren::ui::TextField::EventType type) {
    using Event = wren::ui::TextField::EventType;
    if (!field || (type != Event::INSERT_TEXT && type != Event::DELETE_BACKWARD)) return;
    const float fieldWidth = field->getContentSize().width;
    if (fieldWidth <= 0.0f) return;
    const float width = textWidth(field);
    if (type == Event::INSERT_TEXT) {
        if (width >= fieldWidth * static_cast<float>(lines_)) {
            // Raised before the blank goes in, so that an insert event caused by the blank itself
            // is compared with the next limit.
            ++lines_;
            // As if typed: the renderer breaks the line at this blank.
            if (wren::ui::UIWRTextField* renderer = field->getRenderer()) renderer->insertText(" ", 1);
        }
        return;
    }
    while (lines_ > 1 && width < fieldWidth * static_cast<float>(lines_ - 1)) --lines_;
}

void WrappingTextLines::followText(wren::ui::TextField* field) {
    if (!field) return;
    const float fieldWidth = field->getContentSize().width;
    if (fieldWidth <= 0.0f) return;
    const float whole = std::floor(textWidth(field) / fieldWidth);
    // A quotient too large for an int, or not a number, gives 1, since converting it would be
    // undefined.
    lines_ = whole < static_cast<float>(std::numeric_limits<int>::max() - 1) ? static_cast<int>(whole) + 1 : 1;
}
