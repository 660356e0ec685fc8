#pragma once

#include <sys/types.h>

#include "wren/extension/TableView.h"
#include "wren/math/Color.h"
#include "wren/math/Geometry.h"
#include "wren/nodes/Scene.h"

namespace wren::ui {
class ListView;
class PageView;
class TextField;
}  // namespace wren::ui

// Text input and scrolling on one screen: a list of coloured rows scrolled down to
// its middle, a page view turned to its second page, a carousel of cards brought to
// its third card, and a text field that received typed text through the keyboard
// path.
class ListsScene : public wren::Scene, public wren::extension::TableViewDataSource {
public:
    // Where things are, in points of the 1136 x 640 window (origin bottom left).
    static constexpr wren::Rect kList{40, 80, 300, 400};
    static constexpr int kRows = 12;
    static constexpr float kRowHeight = 60;
    static constexpr float kRowGap = 10;
    // Rows alternate between these; the list shows its rows from this one down.
    static constexpr wren::Color3B kRowColours[2] = {{230, 120, 40}, {40, 120, 230}};
    static constexpr int kFirstShownRow = 4;
    static constexpr wren::Rect kPages{400, 300, 300, 180};
    static constexpr wren::Color3B kPageColours[3] = {{200, 60, 60}, {60, 200, 90}, {150, 60, 200}};
    static constexpr ssize_t kShownPage = 1;
    // The carousel: cards 200 wide in a window 700 wide, its lower left corner here.
    static constexpr wren::Rect kCarousel{400, 60, 700, 160};
    static constexpr wren::Size kCard{200, 140};
    static constexpr int kCards = 6;
    static constexpr ssize_t kCentredCard = 2;
    static constexpr wren::Color3B kCardColours[kCards] = {{250, 200, 40}, {40, 200, 200}, {240, 70, 150},
                                                           {120, 220, 60}, {90, 90, 240},  {230, 230, 230}};
    static constexpr wren::Rect kField{760, 380, 340, 80};
    static constexpr const char* kTyped = "Skyfort";
    static constexpr wren::Color4B kTypedColour{255, 230, 0, 255};
    static constexpr wren::Color3B kBackground{20, 24, 32};

    static ListsScene* create();

    bool init() override;
    void onEnter() override;

    // The carousel's cards.
    wren::Size cellSizeForTable(wren::extension::TableView* table) override;
    wren::extension::TableViewCell* tableCellAtIndex(wren::extension::TableView* table, ssize_t index) override;
    ssize_t numberOfCellsInTableView(wren::extension::TableView* table) override;

    wren::ui::ListView* getList() const { return list_; }
    wren::ui::PageView* getPages() const { return pages_; }
    wren::extension::TableView* getCarousel() const { return carousel_; }
    wren::ui::TextField* getField() const { return field_; }

protected:
    ListsScene() = default;

private:
    wren::ui::ListView* list_ = nullptr;
    wren::ui::PageView* pages_ = nullptr;
    wren::extension::TableView* carousel_ = nullptr;
    wren::ui::TextField* field_ = nullptr;
};
