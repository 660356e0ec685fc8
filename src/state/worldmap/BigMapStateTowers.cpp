// The world map's tower laying in the player's own big town: the table of towers that
// may be laid, sliding in at the right edge, and the placement of a new one.
#include <cstdio>

#include "src/data/DataCenter.h"
#include "src/data/DataKeys.h"
#include "src/data/IDatabaseObject.h"
#include "src/game/controller/operations/BuildingOperateSet.h"
#include "src/game/controller/operations/OperationCodes.h"
#include "src/script/ScriptCall.h"
#include "src/state/shell/WaittingState.h"
#include "src/state/worldmap/BigMapState.h"
#include "src/ui/FormatHelpers.h"
#include "src/ui/RefHold.h"
#include "src/ui/ScreenWidgets.h"
#include "src/world/GameWorld.h"
#include "src/world/visuals/SceneIconMan.h"
#include "src/world/visuals/TextureController.h"
#include "wren/actions/ActionEase.h"
#include "wren/actions/ActionInterval.h"
#include "wren/actions/PropertyActions.h"
#include "wren/base/Director.h"
#include "wren/ui/ImageView.h"
#include "wren/ui/ListView.h"
#include "wren/ui/WidgetLookup.h"

// Tower laying runs on a list and two counts that the scripts supply: towerEntries_ grows here by
// one entry a call, and laidTowerCount_ is held against allowedTowerCount_ before a placement
// starts. enterTowerLaying asks for all three and has refreshTowerTable build one cell per entry,
// tagged with the entry's index. A tap on a cell uses that tag to hand the tower's type to the
// game controller, and updateBuildingState later corrects the count and rebuilds the table.
// onBackFromTowerLaying cancels a pending placement and restores the map's own buttons.
void BigMapState::onReceiveDefenseTower(uint32_t type, int32_t level, int32_t count) {
    if (!root()) return;
    towerEntries_.push_back({type, static_cast<uint32_t>(count), static_cast<uint32_t>(level)});
}

void BigMapState::onReceiveClear() { towerEntries_.clear(); }

// A change of 1 adds a tower and 2 takes one away; other values leave the count and the table
// alone. The rebuild also slides the table shut.
void BigMapState::updateBuildingState(int32_t change, uint32_t) {
    if (!root()) return;
    if (change == 1) {
        ++laidTowerCount_;
    } else if (change == 2) {
        --laidTowerCount_;
    } else {
        return;
    }
    refreshTowerTable();
}

void BigMapState::onLoadSelfTownMapFinish(int32_t result) {
    // Results of 0 and below give no tip, 5 has a text of its own, and the others from 1 up share
    // one.
    if (result >= 1) screen::refusalTip(translatedText(result == 5 ? "TID_USER_IS_SHILEDING" : "TID_PROMPT_SEARCH_SORRY"));
    if (BigMapState* map = find(); map && map->root()) map->enterTowerLaying();
    WaittingState* overlay = WaittingState::instance();
    // Stands outside the test for an open map, so the overlay hears of the end of loading even
    // when the map has closed meanwhile.
    overlay->notifyLoaded();
    overlay->runWeaponAction(1);
}

void BigMapState::enterTowerLaying() {
    RefHold hold(this);
    if (wren::ui::Widget* back = widget("BtnBackTown")) {
        // One button serves both modes. Its release leads out of tower laying from here on, until
        // onBackFromTowerLaying wires it to onBackTown again.
        back->addTouchEventListener([this](wren::Ref*, TouchType type) {
            if (type == TouchType::ENDED) onBackFromTowerLaying();
        });
    }
    requestDefenseTowers();
    // The scripts can close the layout during the request, so it is tested here and again after
    // the two counts.
    if (!root()) return;
    screen::setVisible(resourceInfoPanel_, false);
    // Both counts start at 0, so a count the scripts do not answer stays there. With both at 0 a
    // tapped tower is refused, as 0 is not above 0.
    laidTowerCount_ = 0;
    allowedTowerCount_ = 0;
    callScriptForInt("BigMapMgr.getLayedTowerNum", laidTowerCount_);
    callScriptForInt("BigMapMgr.calcCanLayTowerNum", allowedTowerCount_);
    if (!root()) return;
    screen::setVisible(widget("ReadyTowerTableSize"), allowedTowerCount_ > 0);
    refreshTowerTable();
    screen::setVisible(widget("BtnOnLine"), false);
    screen::setVisible(widget("BtnOnSingle"), false);
}

void BigMapState::requestDefenseTowers() {
    // onReceiveDefenseTower appends, so without this a second request would list the towers twice.
    towerEntries_.clear();
    callScriptWithObject("TroopMgr.visitDefenseTower", "BigMapState", this);
}

void BigMapState::refreshTowerTable() {
    if (!root()) return;
    wren::ui::Widget* table = widget("DefendTableView");
    if (table) {
        table->setVisible(true);
        table->setTag(kTableClosed);
        setWidgetText(table->getChildWidgetByName("title"), translatedText("TID_LAY_TOWER"));
    }
    wren::ui::Widget* templatePanel = widget("tablePanel");
    auto* list = dynamic_cast<wren::ui::ListView*>(table ? wren::ui::findWidgetByName(table, "listView") : nullptr);
    if (!templatePanel || !list || !towerCellTemplate_) return;
    // The cells go into a copy, which leaves the panel in the layout as the pattern for the next
    // rebuild.
    wren::ui::Widget* grid = templatePanel->clone();
    if (!grid) return;
    grid->removeAllChildren();
    grid->setVisible(true);
    const DataCenter* data = GameWorld::instance().dateCenter();
    const int32_t cellWidth = static_cast<int32_t>(towerCellSize_.width) + 20;
    const int32_t cellHeight = static_cast<int32_t>(towerCellSize_.height) + 10;
    int32_t row = 0;
    for (size_t i = 0; i < towerEntries_.size(); ++i) {
        const TowerEntry entry = towerEntries_[i];
        wren::ui::Widget* cell = towerCellTemplate_->clone();
        if (!cell) continue;
        if (auto* icon = dynamic_cast<wren::ui::ImageView*>(cell->getChildWidgetByName("type"))) {
            if (wren::Node* renderer = icon->getVirtualRenderer()) renderer->setOpacity(255);
            icon->removeAllChildren();
            SceneIconMan::instance()->setWidgetIcon(icon, entry.type, 0);
        }
        char text[32];
        std::snprintf(text, sizeof text, "X%d", static_cast<int32_t>(entry.count));
        setWidgetText(cell->getChildWidgetByName("Num"), text);
        // Levels count from 0 in the entry and from 1 on the screen, so level 0 reads "1". The
        // cost below is looked up with the uncorrected level.
        std::snprintf(text, sizeof text, "%d", static_cast<int32_t>(entry.level) + 1);
        setWidgetText(cell->getChildWidgetByName("level"), text);
        // A tower kind without a record shows no cost.
        if (const IDatabaseObject* record = data ? data->data(entry.type) : nullptr) {
            const std::string frame = TextureController::instance()->getRes(
                record->constValue(DataKeys::LayResouce, 0).asUnsignedInt());
            if (auto* icon = dynamic_cast<wren::ui::ImageView*>(cell->getChildWidgetByName("resIcon"))) {
                icon->loadTexture(frame, wren::ui::Widget::TextureResType::PLIST);
            }
            setWidgetText(cell->getChildWidgetByName("resNum"),
                          intToString(record->constValue(DataKeys::LayCost, entry.level).asInt()));
        }
        // Three cells make a row, and row 0 gets the largest y. With cells 80 by 50 the steps are
        // 100 and 60, so entry 4 has column 1 and row 1 and stands at x 120, y 60.
        const int32_t column = static_cast<int32_t>(i % 3);
        // The index is the cell's link back to towerEntries_; onTowerCellTouched reads it from the
        // tag.
        cell->setTag(static_cast<int32_t>(i));
        cell->setVisible(true);
        cell->setTouchEnabled(true);
        cell->addTouchEventListener([this](wren::Ref* sender, TouchType type) {
            if (type == TouchType::ENDED) onTowerCellTouched(dynamic_cast<wren::ui::Widget*>(sender));
        });
        cell->setPosition(wren::Vec2(static_cast<float>(column * cellWidth + 20),
                                     static_cast<float>((2 - row) * cellHeight)));
        grid->addChild(cell);
        if (column == 2) ++row;
    }
    // The whole grid is one list item, so the old one has to go before the new one is added. The
    // table cannot be null from here on, since the list was found through it.
    list->removeAllItems();
    list->pushBackItem(grid);
    table->setTag(kTableClosed);
    const float x = wren::Director::getInstance()->getWinSize().width - table->getContentSize().width / 2;
    slideTable(table, x);
}

void BigMapState::slideTable(wren::ui::Widget* table, float x) {
    // Ends a slide still under way, so that two quick taps do not leave two moves pulling at the
    // table.
    table->stopAllActions();
    table->runAction(wren::EaseExponentialOut::create(
        wren::MoveTo::create(kTableSlideSeconds, wren::Vec2(x, table->getPositionY()))));
}

void BigMapState::onTowerTableTouched() {
    wren::ui::Widget* table = widget("DefendTableView");
    if (!table) return;
    float x = wren::Director::getInstance()->getWinSize().width - table->getContentSize().width / 2;
    // The tag, not the position, tells whether the table is open, so it is right even in the
    // middle of a slide. On a screen 960 wide, a table of 200 with a background of 150 rests at
    // 860 when closed and at 710 when open.
    if (table->getTag() == kTableClosed) {
        table->setTag(kTableOpen);
        if (wren::ui::Widget* background = table->getChildWidgetByName("bg_panel_9grid")) {
            x -= background->getContentSize().width;
        }
    } else {
        table->setTag(kTableClosed);
    }
    slideTable(table, x);
}

void BigMapState::onTowerCellTouched(wren::ui::Widget* cell) {
    if (!cell) return;
    RefHold hold(this);
    selectedTowerIndex_ = cell->getTag();
    // The scripts may have emptied the list since the table was built.
    if (selectedTowerIndex_ < 0 || static_cast<size_t>(selectedTowerIndex_) >= towerEntries_.size()) return;
    // With 3 allowed and 2 laid the placement starts; with 3 laid it is refused. Starting one does
    // not touch the count, which changes when updateBuildingState is told of the result.
    if (allowedTowerCount_ > laidTowerCount_) {
        gameController_.tryBuilding(towerEntries_[static_cast<size_t>(selectedTowerIndex_)].type);
    } else {
        screen::refusalTip(translatedText("TID_LAY_TOWER_FAIL"));
    }
}

void BigMapState::onBackFromTowerLaying() {
    RefHold hold(this);
    gameController_.operationBar().hideButtons();
    // The unfinished placement is cancelled before the controller goes back to the big map.
    gameController_.doOperation(OP_TRY_BUILDING_CANCEL, 0, nullptr);
    if (wren::ui::Widget* back = widget("BtnBackTown")) {
        back->addTouchEventListener([this](wren::Ref*, TouchType type) {
            if (type == TouchType::ENDED) onBackTown();
        });
    }
    gameController_.enterBigMap();
    // Entering the big map may have closed the layout, and the widgets below belong to it.
    if (!root()) return;
    screen::setVisible(widget("BtnOnLine"), true);
    screen::setVisible(widget("BtnOnSingle"), true);
    screen::setVisible(widget("DefendTableView"), false);
    // enterTowerLaying hid this panel, so it is shown again and the scripts are asked to go
    // through the resource figures anew.
    if (resourceInfoPanel_) {
        resourceInfoPanel_->setVisible(true);
        callScriptFunction("BigMapMgr.visiterResoureInfo");
    }
}
