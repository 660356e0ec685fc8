#pragma once

// The hidden cell a battle screen gives its troop strip to clone: a picture of the
// cell's size with the kind's icon ("Image_Army_Type"), its count ("num") and its level
// ("level"), as the strip looks them up. Shared by the strip's tests and fuzz target.

#include "wren/ui/ImageView.h"
#include "wren/ui/Text.h"

namespace skyfort::test {

// Autoreleased, hidden.
inline wren::ui::Widget* troopCellTemplate(float width, float height) {
    wren::ui::ImageView* cell = wren::ui::ImageView::create();
    cell->ignoreContentAdaptWithSize(false);
    cell->setContentSize(wren::Size(width, height));
    cell->setVisible(false);
    wren::ui::ImageView* icon = wren::ui::ImageView::create();
    icon->setName("Image_Army_Type");
    cell->addChild(icon);
    for (const char* name : {"num", "level"}) {
        wren::ui::Text* text = wren::ui::Text::create();
        text->setName(name);
        cell->addChild(text);
    }
    return cell;
}

}  // namespace skyfort::test
