#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "src/data/ObjectStore.h"
#include "src/game/controller/operations/BuildingPopWindow.h"
#include "src/script/visitors/TroopVisitor.h"
#include "wren/extension/TableView.h"
#include "wren/math/Geometry.h"

namespace wren::ui {
class Widget;
}

// The building windows over the home scene: panels of the operation bar's layout
// ("BuildingOpWindow.ejson") that a bar button opens for the selected building. Each
// is made once by the bar's unit set and shown for any building. While one is shown
// the panel and the cover behind it ("MainCover", beside the panels in the bar's
// layout) take the touches, and the scene takes none. Main thread only.

// A window that shows its panel and nothing of its own yet: it slides in and out,
// closes from its buttons, the back key and the cover, and goes back to a parent.
class PlainBuildingWindow : public BuildingPopWindow {
public:
    explicit PlainBuildingWindow(int32_t windowId) : BuildingPopWindow(windowId) {}

    // Nothing while hidden; otherwise hides and slides out, leaves the back-key stack
    // and, without a parent, lets the side screens' panels back.
    void close() override;
    void setShown(bool shown) override;
    // Takes the panel's place as its rest position, binds its buttons and the cover to
    // the bar's touch callback and hides the panel.
    void setup(wren::ui::Widget* barLayout, const TouchCallback& callback) override;
};

// The information window: one building, troop, spell or defence unit with its name
// and level, up to three attribute rows with value bars, the army or defence panel,
// a horizontal table of related units (the camp's troops, the spells made, the
// guild's army, or what the next level unlocks) and, opened for an upgrade, the cost,
// time and requirement with the upgrade button; for the ship yard the drop-set
// counter. The troop, spell, research and defence-factory windows open it as their
// child for one unit type.
//
// Records, the scripts' answers and translated texts may all come from a download:
// every ratio shown as a bar holds inside 0..100 %, and every text filled here goes
// through the checked formatter.
class InfoWindow : public BuildingPopWindow,
                   public wren::extension::TableViewDataSource,
                   public wren::extension::TableViewDelegate,
                   public TroopVisitor {
public:
    static constexpr int32_t kWindowId = 1;
    // The drop-set buttons' tags.
    static constexpr int32_t kDropSubTag = -8888;
    static constexpr int32_t kDropAddTag = 8888;
    // A store's row reads its store again this often while the window shows.
    static constexpr float kLiveRowSeconds = 0.6f;
    static constexpr float kPictureScale = 0.9f;
    static constexpr float kUnlockPreviewScale = 1.5f;
    static constexpr int kTableZOrder = 100000;
    // The tag of a table cell's content.
    static constexpr int32_t kCellContentTag = -2;
    // A short line's buffer.
    static constexpr size_t kShortLineBytes = 31;
    static constexpr int32_t kAttributeRows = 3;
    static constexpr int32_t kArmyRows = 6;
    static constexpr int32_t kDefenseRows = 4;

    InfoWindow();
    ~InfoWindow() override;

    // Fills the window for the object (its record the given one) as the operation set
    // last asks: information, or an upgrade with its cost and requirement.
    void open(GameObject* object, const IDatabaseObject* record) override;
    void close() override;
    void setShown(bool shown) override;
    // Close and back first; then the upgrade button: refused with a tip while a
    // defence is awaited or the requirement hint blocks, else the upgrade runs.
    bool onCloseTouched(wren::Ref* sender) override;
    void setup(wren::ui::Widget* barLayout, const TouchCallback& callback) override;

    // "btnSub" and "btnAdd": the drop set one less or more, within 1..the maximum.
    void onDropSetTouched(wren::Ref* sender, wren::ui::Widget::TouchEventType type);

    // ---- the attribute rows and panels ----
    void updateAttri(GameObject* object, const IDatabaseObject* record, bool upgradeMode);
    // Row "attribute<index>": its icon, its text (none hides the row), the value bar
    // and, for a next value above 0, the next-level bar; ratios shown as percentages.
    void setAttributeRow(int32_t index, const std::string& icon, const std::string& text, bool fromAtlas, double value,
                         double next);
    void showArmyAttributes(GameObject* object, const IDatabaseObject* record, bool upgradeMode);
    void setArmyAttr(int32_t index, const std::string& label, const std::string& value);
    void showDefenseAttributes(const IDatabaseObject* record, bool upgradeMode);
    void setDefenseAttr(int32_t index, const std::string& key, const std::string& value);

    // ---- the scripts' unit lists ----
    void onReceiveSoldier(uint32_t type, int32_t level, int32_t count) override;
    void onReceiveSpell(uint32_t type, int32_t level, int32_t count) override;

    // ---- the unit table ----
    wren::Size cellSizeForTable(wren::extension::TableView* table) override;
    wren::extension::TableViewCell* tableCellAtIndex(wren::extension::TableView* table, ssize_t index) override;
    ssize_t numberOfCellsInTableView(wren::extension::TableView* table) override;
    void tableCellTouched(wren::extension::TableView*, wren::extension::TableViewCell*, wren::Touch*) override {}

    int32_t curDropSet() const { return curDropSet_; }
    int32_t maxDropSet() const { return maxDropSet_; }
    // The list the table shows; null for none.
    const std::vector<ObjectStore>* shownList() const { return shownList_; }
    wren::extension::TableView* tableView() const { return tableView_; }
    size_t liveRowCount() const { return liveRows_.size(); }

private:
    // The level the window shows for the object: the scripts' level of a unit type.
    int32_t shownLevel(const GameObject* object, bool towerUpgrade) const;
    void fillUpgradePanel(GameObject* object, const IDatabaseObject* record, int32_t level);
    void prepareDropSet(const GameObject* object, bool upgradeMode);
    void fillUnitList(GameObject* object, const IDatabaseObject* record, bool upgradeMode);
    void fillDescription(const GameObject* object, const IDatabaseObject* record, bool upgradeMode);
    void pointGuideAtUpgrade();
    void placeTable(wren::ui::Widget* area);
    // The picture of the shown object in the window.
    void showPicture();
    // A store's row that reads the store again every kLiveRowSeconds.
    void startLiveRow(int32_t index, GameObject* object, bool crystal);
    void stopLiveRows();
    wren::ui::Widget* child(const char* name) const;
    wren::ui::Widget* cover() const;

    wren::extension::TableView* tableView_ = nullptr;
    wren::Size cellSize_;
    wren::ui::Widget* tableArea_ = nullptr;
    wren::ui::Widget* itemPanel_ = nullptr;
    wren::ui::Widget* itemTemplate_ = nullptr;
    wren::ui::Widget* upgradeInfo_ = nullptr;
    wren::ui::Widget* upgradeButton_ = nullptr;
    wren::ui::Widget* defenseAttributes_ = nullptr;
    wren::ui::Widget* armyAttributes_ = nullptr;
    int32_t curDropSet_ = 1;
    int32_t maxDropSet_ = 1;
    // The drop set was offered in this opening: its closing hands it to the scripts.
    bool dropSetShown_ = false;
    std::vector<wren::ui::Widget*> liveRows_;
    std::vector<ObjectStore>* shownList_ = nullptr;
    std::vector<ObjectStore> ownList_;
    // The army panel's picture size, taken at the first showing.
    std::optional<wren::Size> armyIconSize_;
    // Where the tutorial's arrow points at the upgrade button, taken once.
    std::optional<wren::Vec2> guidePoint_;
};
