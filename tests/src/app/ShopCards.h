#pragma once

// The shop's carousel as a player meets it: a card is looked for on the page shown, the
// carousel dragged along until the card stands in the view.

#include <cstddef>
#include <string>

#include "src/state/shop/ShopState.h"
#include "tests/support/PlayerHand.h"
#include "wren/base/Director.h"
#include "wren/extension/TableView.h"
#include "wren/extension/TableViewCell.h"
#include "wren/ui/WidgetLookup.h"

namespace skyfort::test {

// The card of the page's entry at `index`, dragged into the middle half of the view;
// null when it never shows there.
inline wren::ui::Widget* shopCard(PlayerHand& hand, ShopState* shop, ssize_t index) {
    wren::extension::TableView* table = shop ? shop->tableView() : nullptr;
    if (!table) return nullptr;
    const float width = wren::Director::getInstance()->getWinSize().width;
    const float y = table->convertToWorldSpace(wren::Vec2(0, table->getViewSize().height / 2)).y;
    for (int drag = 0; drag < 16; ++drag) {
        wren::extension::TableViewCell* cell = table->cellAtIndex(index);
        auto* card = cell && !cell->getChildren().empty() ? dynamic_cast<wren::ui::Widget*>(cell->getChildren().at(0))
                                                          : nullptr;
        const float x = card ? SampleGame::centreOf(card).x : width;
        if (card && onScreen(card) && x > 0.25f * width && x < 0.75f * width) return card;
        // A finger across the view's middle towards where the card should come from.
        const float step = x > width / 2 ? -0.25f * width : 0.25f * width;
        hand.drag(PlayerHand::line({width / 2 - step / 2, y}, {width / 2 + step / 2, y}, 10));
        hand.frames(40);
    }
    return nullptr;
}

// The first card of the page whose `label` says `words`; null when none does.
inline wren::ui::Widget* shopCardSaying(PlayerHand& hand, ShopState* shop, size_t count, const char* label,
                                        const std::string& words) {
    for (size_t i = 0; i < count; ++i) {
        wren::ui::Widget* card = shopCard(hand, shop, ssize_t(i));
        if (card && textOf(wren::ui::findWidgetByName(card, label)) == words) return card;
    }
    return nullptr;
}

}  // namespace skyfort::test
