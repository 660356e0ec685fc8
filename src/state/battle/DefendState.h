#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Kestrel/src/common/IBase.h"
#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/common/Vector2F.h"
#include "src/data/ObjectStore.h"
#include "src/fight/AgentRegistry.h"
#include "src/fight/BattleCenter.h"
#include "src/fight/FightResult.h"
#include "src/game/controller/GameController.h"
#include "src/script/visitors/battle/BattleDefendVistor.h"
#include "src/state/battle/BattleResultPanels.h"
#include "src/state/shell/BaseAppState.h"
#include "src/state/tutorial/FirstGuide.h"
#include "src/ui/TroopTableView.h"

namespace kestrel {
class ImageNode;
}
namespace wren::extension {
class TableViewCell;
}
class ArrowAirShip;
class MoatButtonAnimation;
class TowerControlEffect;

// The battle screen: a live defence of the player's base (scene mode 6) or an attack
// (4 and 11 run by the campaign scripts, 18 by the common-battle scripts). It counts
// the battle in, shows the time and the plunder while the battle clock reports, lets
// the defender steer the towers, drop troops and guild units by long touch and cast
// the moat spells, and ends on the result panels whose exits lead home, to the world
// map or into the replay.
//
// The scripts, the battle clock, the statistics and the tutorial call it while it is
// closed as well (the scripts keep the visitor): every callback does nothing without
// an open layout, and the widget pointers go with the layout.
class DefendState : public BaseAppState,
                    public BattleDefendVistor,
                    public TroopTableView::Listener,
                    public BattleCenter::Listener,
                    public kestrel::UserEventListener,
                    public LongTouchListener,
                    public FirstGuide::DefenseListener,
                    public MoatBtnListener,
                    public FightResultListener {
public:
    using ResultCellData = BattleResultPanels::ResultCell;

    static constexpr int32_t kLiveDefence = 6;
    static constexpr uint64_t kFightLoopMs = 60;
    static constexpr float kCountdownStepSeconds = 0.85f;
    static constexpr float kCountdownScale = 0.5f;
    static constexpr float kGrowSeconds = 0.8f;
    static constexpr float kPulseSeconds = 0.1f;
    static constexpr float kPulseScale = 1.2f;
    static constexpr double kRedBelowMs = 60000.0;
    // Battle-clock reports between two guild units.
    static constexpr int32_t kGuildDropEvery = 10;
    static constexpr int32_t kOverlayBattleEnd = 5;
    static constexpr int32_t kOverlayReplay = 7;
    // The widgets the screen builds on at entry: a layout without one is refused.
    static const char* const kRequiredWidgets[];

    DefendState(AppGame* owner, const char* name, const std::string& layoutFile);
    ~DefendState() override;

    // The registered battle screen, or null.
    static DefendState* find();
    static bool isAttackMode(int32_t mode) { return mode == 4 || mode == 11 || mode == 18; }

    bool openState(State_Action action) override;
    void closeState(State_Action action) override;
    bool onUserEvent(kestrel::XEvent* event) override;

    // ---- the scripts' visitor ----
    void onReceivedAttacker(const char* name, const char* guildName, int32_t guildId, int32_t iconId) override;
    void onReceivedDefender(const char*, const char*, int32_t, int32_t) override {}
    void onReceiveIsAttacker(bool) override {}
    void onReceivedHarriableResouce(uint32_t type, int32_t amount) override;
    void onReceivedHarriableRing(int32_t win, int32_t loss) override;
    void onReceiveAttackerHarriableArmy(uint32_t type, int32_t level, int32_t count) override;
    void onReceiveAttackerLoseArmy(uint32_t type, int32_t level, int32_t count) override;
    void onReceiveDefenderHarriableArmy(uint32_t type, int32_t level, int32_t count) override;
    void onReceiveDefenderLoseArmy(uint32_t type, int32_t level, int32_t count) override;
    void onReceiveStar(int32_t stars, int32_t defenderRings, int32_t attackerRings) override;
    void onReceiverResouces(uint32_t type, int32_t amount) override;
    void onReceiveRemainResouces(uint32_t type, int32_t amount) override;
    void onReceiveDeadSoldier(uint32_t type, int32_t level, int32_t count) override;
    void onReceiveLoseArmy(uint32_t type, int32_t level, int32_t count) override;
    void onReceiveBattleStars(int32_t stars, int32_t percent) override;
    void onReceivedResultCellData(uint32_t type, int32_t amount, bool gained) override;

    // ---- the battle clock, the statistics, the moat timers ----
    void onBattleTime(double length, double remaining) override;
    void notifyHarriedResouce(uint32_t type, int32_t stored, int32_t plundered) override;
    void onFightResultChanged(int32_t stars, float percent) override;
    void progress(int32_t burn, int32_t freeze, float burnRatio, float freezeRatio) override;
    void spellEnded() override;

    // ---- the defender's troops ----
    bool onTroopTouched(const TroopEntry* entry, int index, wren::extension::TableViewCell* cell) override;
    void onLongTouch(const kestrel::Vector2F& scenePoint, const kestrel::Vector2F& mapPoint) override;
    bool checkPopulation(uint32_t type);
    void stepGuildDrop();
    void showGuildDropMarker();
    void removeDropMarker();

    // ---- the tutorial ----
    void setHudVisible(bool on) override;
    void startGuidedDefense() override;
    void pointAtTowerControl() override;
    void pointAtArmyCell() override;
    void pointAtBurnMoat() override;
    void setMoatSpellsVisible(bool on) override;
    void setTowerControlTouchEnabled(bool on) override;

    // ---- buttons (the end of a touch; a null sender is the screen's own call) ----
    void onTouchTowerCtl(wren::Ref* sender);
    void onTouchBurnMoat();
    void onTouchIceMoat();
    void onTouchEndWar();
    void onEndWarConfirmed(int32_t button);
    void onTouchSure();
    void goHomeLoaded();
    void replayLoaded();

    // ---- read by the tests and the benchmark ----
    TroopTableView& troopTable() { return *troopTable_; }
    BattleResultPanels& panels() { return panels_; }
    int32_t populationUsed() const { return populationUsed_; }
    int32_t shieldLevel() const { return shieldLevel_; }
    bool guildDropping() const { return guildDropping_ != 0; }
    int32_t guildDropped() const { return guildDropped_; }
    int32_t guildTotal() const { return guildTotal_; }
    kestrel::ImageNode* guildDropMarker() const { return guildDropMarker_.get(); }
    ArrowAirShip* arrowAirShip() const { return arrowAirShip_.get(); }
    TowerControlEffect* towerControlEffect() const { return towerControlEffect_.get(); }
    MoatButtonAnimation* moatButtonAnimation() const { return moatButtonAnimation_.get(); }

private:
    wren::ui::Widget* widget(const char* name) const;
    // Under the panel, or under the root when the panel is missing.
    wren::ui::Widget* under(wren::ui::Widget* panel, const char* name) const;
    bool hasRequiredWidgets() const;
    void wireButtons();
    void startBattle();
    void showDefenderInfo();
    void initTexts();
    void actionCountdown();
    void countdownStep(int step);
    void pulse(wren::ui::Widget* icon, bool rearm, uint8_t* ready);
    void growLabel(wren::ui::Widget* label, int32_t to);
    void updateFreezeButton();
    void updateBurnButton();
    void startMoatSpell(bool burn);
    void showResultLists(bool attackerSide);
    void reportLostArmy(bool attackerSide);
    void hideBattleHud();
    void deselectTowerControl();
    int32_t townHallLevel(bool* destroyed) const;
    void resetPointers();

    GameController& controller_;
    uint8_t waterPulseReady_ = 1;
    uint8_t crystalPulseReady_ = 1;
    int32_t shieldLevel_ = 3;
    int32_t populationUsed_ = 0;
    std::unique_ptr<TroopTableView> troopTable_;
    wren::ui::Widget* towerCtlButton_ = nullptr;
    wren::ui::Widget* overPanel_ = nullptr;
    wren::ui::Widget* troopBar_ = nullptr;
    float guildIconGap_ = 0.0f;
    int selectedIndex_ = 0;
    wren::extension::TableViewCell* selectedCell_ = nullptr;
    const TroopEntry* selectedEntry_ = nullptr;
    TroopEntry selectedCopy_;
    std::unique_ptr<ArrowAirShip> arrowAirShip_;
    std::unique_ptr<MoatButtonAnimation> moatButtonAnimation_;
    std::unique_ptr<TowerControlEffect> towerControlEffect_;
    std::vector<ObjectStore> guildQueue_;
    kestrel::Vector2F guildDropPoint_;
    int32_t guildDropped_ = 0;
    int32_t guildDropTick_ = 0;
    int32_t guildTotal_ = 0;
    kestrel::ref_ptr<kestrel::ImageNode> guildDropMarker_;
    uint8_t guildDropping_ = 0;
    int32_t myGuildId_ = 1;
    int32_t myGuildIcon_ = -1;
    BattleResultPanels panels_;
};
