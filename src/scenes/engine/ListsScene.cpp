/*
 * Builds a list, a page view, a carousel and a text field in init, then moves and fills them in
 * onEnter through the widgets' own scrolling and the keyboard dispatcher. The scene is also the
 * carousel's data source: the table asks it for the number of cards, their size and the cells to
 * show.
 */
#include "src/scenes/engine/ListsScene.h"

#include <cstring>

#include "wren/nodes/Layer.h"
#include "wren/text/IMEDispatcher.h"
#include "wren/ui/Layout.h"
#include "wren/ui/ListView.h"
#include "wren/ui/PageView.h"
#include "wren/ui/TextField.h"
#include "wren/ui/UIWRTextField.h"

namespace {

using wren::Color3B;
using wren::Size;
using wren::Vec2;

wren::ui::Layout* panel(const Size& size, Color3B colour) {
    wren::ui::Layout* layout = wren::ui::Layout::create();
    layout->setBackGroundColorType(wren::ui::Layout::BackGroundColorType::SOLID);
    layout->setBackGroundColor(colour);
    layout->setContentSize(size);
    return layout;
}

// The list's inner container position that puts a row's top at the list's top.
float rowAtTop(int row) {
    const float content = ListsScene::kRows * ListsScene::kRowHeight + (ListsScene::kRows - 1) * ListsScene::kRowGap;
    // The rows take 12 * 60 + 11 * 10 = 830 points in a list 400 high, so row 0 needs 400 - 830 =
    // -430. Each further row raises the container by 70: row 4 gives -150.
    return ListsScene::kList.size.height - content + row * (ListsScene::kRowHeight + ListsScene::kRowGap);
}

}  // namespace

ListsScene* ListsScene::create() {
    auto* scene = new ListsScene();
    if (!scene->init()) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

bool ListsScene::init() {
    using namespace wren::ui;
    if (!Scene::init()) return false;
    addChild(wren::LayerColor::create(wren::Color4B(kBackground.r, kBackground.g, kBackground.b, 255)));

    list_ = ListView::create();
    list_->setContentSize(kList.size);
    list_->setPosition(kList.origin);
    list_->setItemsMargin(kRowGap);
    for (int i = 0; i < kRows; ++i) list_->pushBackItem(panel(Size(kList.size.width, kRowHeight), kRowColours[i % 2]));
    addChild(list_);

    pages_ = PageView::create();
    pages_->setContentSize(kPages.size);
    pages_->setPosition(kPages.origin);
    for (const Color3B& colour : kPageColours) pages_->addPage(panel(Size(10, 10), colour));
    addChild(pages_);

    carousel_ = wren::extension::TableView::create(this, Size(10, 10));
    carousel_->setCenteredMode(1);
    carousel_->setDirection(wren::extension::ScrollView::Direction::HORIZONTAL);
    // 160 / 1.1 is about 145.5, which widened by a tenth comes back to the 160 of kCarousel. This
    // size replaces the 10 x 10 given to create.
    carousel_->setViewSize(Size(kCarousel.size.width, kCarousel.size.height / 1.1f));
    // Centred horizontal tables stand their widened height's middle on this point.
    carousel_->setPosition(Vec2(kCarousel.origin.x, kCarousel.origin.y + kCarousel.size.height / 2.0f));
    addChild(carousel_);
    carousel_->reloadData();

    field_ = TextField::create();
    field_->setPlaceHolder("your name");
    field_->setFontSize(44);
    field_->getRenderer()->setTextColor(kTypedColour);
    field_->setPosition(Vec2(kField.origin.x + kField.size.width / 2, kField.origin.y + kField.size.height / 2));
    addChild(field_);
    return true;
}

void ListsScene::onEnter() {
    Scene::onEnter();
    // What a player would do, through the engine's own routes: the list and the
    // carousel scroll to their places, the page view turns, the field takes a name
    // from the keyboard and the return key.
    list_->doLayout();
    list_->startAutoScrollToDestination(Vec2(0, rowAtTop(kFirstShownRow)), 0.25f, false);
    pages_->scrollToPage(kShownPage);
    const float step = kCard.width * wren::extension::ScrollView::kCentredStep;
    // 350 - 100 = 250 is the offset that centres card 0. Each later card is one step further
    // right, so centring card 2 moves the content left by two steps.
    carousel_->setContentOffset(
        Vec2(kCarousel.size.width / 2 - kCard.width / 2 - step * static_cast<float>(kCentredCard), 0), true);
    // Nothing is typed unless the field takes the keyboard. The name and the return key go as
    // separate inserts, each with its length in bytes.
    if (field_->getRenderer()->attachWithIME()) {
        wren::IMEDispatcher* keyboard = wren::IMEDispatcher::getInstance();
        keyboard->dispatchInsertText(kTyped, std::strlen(kTyped));
        keyboard->dispatchInsertText("\n", 1);
    }
}

Size ListsScene::cellSizeForTable(wren::extension::TableView* /*table*/) { return kCard; }

ssize_t ListsScene::numberOfCellsInTableView(wren::extension::TableView* /*table*/) { return kCards; }

wren::extension::TableViewCell* ListsScene::tableCellAtIndex(wren::extension::TableView* table, ssize_t index) {
    wren::extension::TableViewCell* cell = table->dequeueCell();
    if (!cell) cell = wren::extension::TableViewCell::create();
    // A dequeued cell still holds the card of its earlier index, which would stay there beside the
    // new one.
    cell->removeAllChildren();
    wren::ui::Layout* card = panel(kCard, kCardColours[index % kCards]);
    card->setPosition(Vec2(kCard.width / 2, 0));
    cell->addChild(card);
    return cell;
}
