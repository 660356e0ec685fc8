#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "src/game/controller/operations/BuildingOperateVisitor.h"
#include "src/world/objects/GameObjectWatcher.h"
#include "wren/base/Ref.h"

namespace wren::ui {
class Widget;
}

class ContrllUnitSet;
class GameObject;
class IDatabaseObject;

// The operation bar: the row of buttons a selected building offers (information,
// upgrade, collect, boost, train, finish now...), read from the layout
// "BuildingOpWindow.ejson" and the button table (datafiles/ui/Actionbutton.xml), with
// their costs and timers; taps go to its unit set. Which buttons show depends on the
// scene mode and the building's class, record and state. A building that goes is let
// go. Main thread only.
class BuildingOperateSet : public wren::Ref, public BuildingOperateVisitor, public GameObjectWatcher {
public:
    static constexpr const char* kLayoutFile = "BuildingOpWindow.ejson";
    static constexpr int kLayoutZOrder = 1000;
    // Actions on the home screen's root widget.
    static constexpr int kCollectDimTag = 10;
    static constexpr int kBoostCountdownTag = 11;
    static constexpr uint8_t kDimmed = 150;

    BuildingOperateSet();
    ~BuildingOperateSet() override;

    // The last bar made.
    static BuildingOperateSet* sharedSet();

    // The layout (hidden) and the button table; a table that does not load is logged.
    void loadButtons(const std::string& path);
    // The buttons' captions again in the language now loaded.
    void reloadButtonTexts(const std::string& path);
    // The button set of the building in the current scene mode, sliding in.
    void showButtons(GameObject* building, const IDatabaseObject* record);
    void setVisible(bool visible);
    void addToWidget(wren::ui::Widget* widget);
    void hideButtons();
    // Hidden when the building is the one shown.
    void hideFor(GameObject* building);
    void openGuildCastle();
    // The layout and every building window let go.
    void releaseLayout();

    // ---- the scripts' answers ----
    void onReceiveTaskFinishNow(int32_t cost, bool shortOf) override;
    void onReceiveTaskBoostUp(int32_t cost, int32_t timeMs, bool shortOf) override;
    void onReceiveTaskBoostUping(int32_t remainingMs) override;

    wren::ui::Widget* layout() const { return layout_; }
    GameObject* building() const { return building_; }
    const std::vector<int32_t>& codes() const { return codes_; }
    // The button of the code; null when the table has none.
    wren::ui::Widget* button(int32_t code) const;
    ContrllUnitSet& unitSet() { return *units_; }

    void onGameObjectGone(GameObject* object) override;

private:
    void onButtonTouched(wren::Ref* sender, int32_t type);
    void dropLayout();
    void chooseCodes(GameObject* building, const IDatabaseObject* record);
    void add(int32_t code) { codes_.push_back(code); }
    // The cost text of the button: red when the player has less of the resource.
    void setCost(int32_t code, int32_t cost, uint32_t resource, bool redBelowOne = false);
    void setUpgradeCost(int32_t code, GameObject* building, const IDatabaseObject* record);
    void setCostIcon(int32_t code, uint32_t resource);
    void startCollectDimming();
    void countBoostDown();

    wren::ui::Widget* layout_ = nullptr;
    GameObject* building_ = nullptr;
    std::vector<int32_t> codes_;
    std::map<int32_t, wren::ui::Widget*> buttons_;
    std::unique_ptr<ContrllUnitSet> units_;
    // The boost countdown's building and its seconds left.
    GameObject* boostBuilding_ = nullptr;
    int32_t boostSeconds_ = 0;
};
