#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/common/Variant.h"
#include "src/game/controller/GameController.h"
#include "src/script/visitors/ResouceVisitor.h"
#include "src/state/shell/BaseAppState.h"
#include "src/state/tutorial/FirstGuide.h"
#include "wren/math/Geometry.h"
#include "wren/ui/Widget.h"

namespace kestrel {
class Node2D;
}

class EnergyButtonEffect;

// The world map: the heads-up display over the map scene the scripts ("BigMapMgr")
// draw. It shows the player's standing and energy, the resource-town and track
// panels, the dialog of a tapped town placed beside it, and the entries to battle;
// the own big town switches it into tower laying. It asks the scripts before every
// action and hears back through its bound methods and user events.
//
// The scripts keep the screen after it closed: every bound method does nothing while
// no layout is open, and the widget pointers into a layout are cleared as it goes.
class BigMapState : public BaseAppState,
                    public kestrel::UserEventListener,
                    public ResouceVisitor,
                    public GameController::Listener,
                    public FirstGuide::BigMapStateListener {
public:
    // ---- what the tutorial steers (bodies with the other screens' answers) ----
    wren::Vec2 getAttackButtonPosition() override;
    wren::Vec2 getUnlockButtonPosition() override;
    void pointAtBackTownButton() override;
    void enableAllButtons() override;
    wren::Vec2 getSingleBattleButtonPosition() override;
    void setMapEnabled(bool on) override;
    // The town the tutorial's arrow follows while pending (map scene units), and where
    // it stands on the screen now.
    bool townArrowPending() const { return townArrowPending_ != 0; }
    wren::Vec2 townArrowPoint() const { return wren::Vec2(townArrowPoint_[0], townArrowPoint_[1]); }
    wren::Vec2 townArrowScreenPoint() const;

    using TouchType = wren::ui::Widget::TouchEventType;

    // One tower that may be laid, as the scripts list them.
    struct TowerEntry {
        uint32_t type;
        uint32_t count;
        uint32_t level;
    };

    static constexpr int32_t kMapMode = 10;
    static constexpr float kBackFadeSeconds = 1.0f;
    // The dialog stands this far below the town (above it when it would leave the screen).
    static constexpr float kDialogOffsetY = 30.0f;
    static constexpr float kTableSlideSeconds = 0.25f;
    static constexpr int32_t kTableClosed = 200;
    static constexpr int32_t kTableOpen = 100;
    static constexpr int32_t kEnergyBoxKind = 4;
    static constexpr int32_t kShopGems = 7;
    static constexpr int32_t kShopRings = 10;
    static constexpr int32_t kShopResources = 6;
    // The overlay to the battle preparation and to the own town's map.
    static constexpr int32_t kOverlayBattle = 1;
    static constexpr int32_t kOverlayOwnTown = 8;
    static constexpr int32_t kWatchMode = 15;
    // The preparation for an attack on a town: its opponent is the town's, loaded (and
    // its energy spent) as the preparation opens, with no search for another.
    static constexpr int32_t kTownMode = 12;
    static constexpr double kChangeFreeHours = 24.0;

    BigMapState(AppGame* owner, const char* name, const std::string& layoutFile);
    ~BigMapState() override;

    // The registered world map, or null.
    static BigMapState* find();

    bool openState(State_Action action) override;
    void closeState(State_Action action) override;
    bool onUserEvent(kestrel::XEvent* event) override;

    // Hides the town dialog; with `redo` the tutorial repeats its step.
    void hideTipDialog(bool redo);
    // The last tap on the map, in screen points: where an off-screen town's dialog goes.
    void setLastTapPoint(const wren::Vec2& point) { lastTapPoint_ = point; }
    void onMapTouched(float x, float y) { setLastTapPoint(wren::Vec2(x, y)); }
    void restoreTipPanel();
    // The attack on the clicked town, after the battle gate.
    void startAttack();
    void openTownAttack();

    // ---- what the scripts call ----
    void initTipDialog(bool explore, bool own);
    void setClickPosition(float x, float y);
    void notifyShowArrow(float x, float y);
    void onReceiveDefenseTower(uint32_t type, int32_t level, int32_t count);
    void onLoadSelfTownMapFinish(int32_t result);
    void onReceiveClear();
    void updateBuildingState(int32_t change, uint32_t type);
    void onEnterInitEnd();
    void onReceiveResoureInfo(int32_t kind, const char* text);
    void onReceiveAllPerResInfo(int32_t kind, const char* text);
    void onReceiveResTownInfo(int32_t hoarded, int32_t production, int32_t bonus);
    void goHomeState();
    void onUpdateResource(uint32_t type, uint32_t amount, uint32_t capacity) override;
    void onUpdateTrackInfo(uint32_t key, const char* amount, const char* time, const char* start, const char* end,
                           kestrel::Node2D* at);
    void onClearTrackInfo();
    void firstGuideNotifyUnLockState(bool unlocked);

    // ---- the placement window, as the home controller drives it ----
    void onTryBuildingMoved(float x, float y, float zoom) override;
    void onTryBuildingBegin() override;
    void onTryBuildingEnd() override;
    void onTryBuildingPlaceable(bool placeable) override;
    void onSceneTouchBegan() override {}

    // ---- the HUD ----
    void updateCrystal(uint32_t amount, uint32_t capacity);
    void updateMagicwater(uint32_t amount, uint32_t capacity);
    void updateGems(uint32_t gems);
    void updateRing(uint32_t rings);
    void updateLevel(uint32_t level, uint32_t experience, int32_t needed);
    void updateDailyTaskBadge();
    void initCounterTags();
    void refreshPlayerInfo();
    void refreshTexts();
    void refreshEnergy();

    // ---- tower laying ----
    void enterTowerLaying();
    void requestDefenseTowers();
    void refreshTowerTable();

    // Read by tests and the tutorial.
    const std::map<std::string, kestrel::Variant>& clickedTown() const { return clickedTown_; }
    const std::vector<TowerEntry>& towerEntries() const { return towerEntries_; }
    int32_t allowedTowerCount() const { return allowedTowerCount_; }
    int32_t laidTowerCount() const { return laidTowerCount_; }
    int32_t selectedTowerIndex() const { return selectedTowerIndex_; }
    wren::ui::Widget* tipDialog() const { return tipDialog_; }
    wren::ui::Widget* trackPanel() const { return trackPanel_; }
    wren::ui::Widget* placeWindow() const { return placeWindow_; }
    EnergyButtonEffect& energyEffect() const { return energyEffect_; }

private:
    wren::ui::Widget* widget(const char* name) const;
    // Inside the dialog when there is one, else anywhere in the layout.
    wren::ui::Widget* dialogWidget(const char* name) const;
    void wireButtons();
    void preparePlacementWindow();
    void onButton(const std::string& name);
    void onBackTown();
    // The defence-wait test: false, with the tip, while a defence is pending.
    static bool defenceAllows();
    bool battleGate();
    void onEnergyAnswered(int32_t result);
    void openShop(int32_t itemType);
    void openPopup(const char* state, State_Action action);
    void closePopups();
    void resetPointers();
    // The tutorial's lock of a map just entered; it may move the course on.
    void lockForGuide();
    // The scripts' campaign level of the course: not 0 while the course leads to battle.
    static int32_t guideSingleLevel();

    // ---- the town dialog ----
    void resetTipDialog(bool own);
    void fillOwnBigTown();
    void fillEnemyBigTown();
    void fillOwnVillage();
    void fillEnemyVillage();
    void fillResourceTown(bool own);
    void layoutTipDialog();
    std::string bigTownTitle(bool own) const;
    std::string villageTitle(bool own) const;
    std::string resourceTownTitle(bool own) const;
    std::string areaName() const;
    bool has(const char* key) const;
    int32_t townInt(const char* key) const;
    void showEnergyCost();
    void showChangeCost();

    // ---- tower laying ----
    void onTowerTableTouched();
    void onTowerCellTouched(wren::ui::Widget* cell);
    void onBackFromTowerLaying();
    void slideTable(wren::ui::Widget* table, float x);

    wren::Vec2 lastTapPoint_;
    int32_t allowedTowerCount_ = 0;
    int32_t laidTowerCount_ = 0;
    wren::ui::Widget* towerCellTemplate_ = nullptr;
    wren::Size towerCellSize_;
    int32_t selectedTowerIndex_ = -1;
    std::vector<TowerEntry> towerEntries_;
    wren::ui::Widget* tipDialog_ = nullptr;
    wren::ui::Widget* enterButton_ = nullptr;
    wren::ui::Widget* attackButton_ = nullptr;
    wren::ui::Widget* changeButton_ = nullptr;
    wren::ui::Widget* watchButton_ = nullptr;
    wren::ui::Widget* unlockButton_ = nullptr;
    wren::ui::Widget* trackPanel_ = nullptr;
    std::map<std::string, kestrel::Variant> clickedTown_;
    wren::ui::Widget* resourceInfoPanel_ = nullptr;
    int32_t resTownProduction_ = 0;
    int32_t resTownHoarded_ = 0;
    int32_t resTownBonus_ = 0;
    wren::Vec2 tipPanelHome_;
    float townArrowPoint_[2] = {0, 0};
    uint8_t townArrowPending_ = 1;
    wren::ui::Widget* placeWindow_ = nullptr;
    GameController& gameController_;
    float placeWindowOffsetX_ = 0;
    EnergyButtonEffect& energyEffect_;
};
