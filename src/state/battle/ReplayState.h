#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "src/fight/BattleCenter.h"
#include "src/fight/FightResult.h"
#include "src/fight/VideoMgr.h"
#include "src/script/visitors/battle/BattleDefendVistor.h"
#include "src/state/shell/BaseAppState.h"
#include "src/state/shell/ScreenListener.h"

class ArrowAirShip;

namespace wren::ui {
class Widget;
}

// The screen a recorded battle plays back on ("ReplayState.ejson"). The fight loop and
// the video player re-enact the battle; the screen shows both sides with what they
// plunder, the time left, the destruction and the stars, counts 3-3-2-1 before the
// playback runs, and at the end of the video shows its result panel with the replay
// button. The speed button steps the playback through 1, 2 and 4; the home button
// leaves behind the transition curtain at any moment. The scripts hand over what they
// know of the battle through the visitor operations when the screen opens.
class ReplayState : public BaseAppState,
                    public ScreenListener,
                    public FightResultListener,
                    public VideoUIListener,
                    public BattleCenter::Listener,
                    public BattleDefendVistor {
public:
    // The fight loop's period at speed 1, in milliseconds.
    static constexpr const char* kSheet = "datafiles/ui/image/replay.plist";
    static constexpr uint64_t kPlayTickMs = 60;
    // The hit-point bars' refresh.
    static constexpr uint64_t kBloodbarTickMs = 100;
    // One countdown picture fades in, grows and fades out in this time.
    static constexpr float kFadeInSeconds = 0.1f;
    static constexpr float kGrowSeconds = 0.5f;
    static constexpr float kFadeOutSeconds = 0.25f;
    static constexpr float kCountdownScale = 0.5f;
    static constexpr float kGrowCounterSeconds = 0.8f;
    static constexpr float kPulseSeconds = 0.1f;
    static constexpr float kPulseScale = 1.2f;
    // The transition curtain's kind that only calls back.
    static constexpr int32_t kGoHomeCurtain = 5;
    static constexpr const char* kUnknownGuildFrame = "Icon_TableView_Unknow.png";
    static constexpr const char* kCellName = "CloneWidget";

    ReplayState(AppGame* owner, const char* name, const std::string& layoutFile);
    ~ReplayState() override;

    bool openState(State_Action action) override;
    void closeState(State_Action action) override;
    bool onUserEvent(kestrel::XEvent* event) override;

    // ---- what the playback reports ----
    void onFightResultChanged(int32_t stars, float percentage) override;
    void onRemainTime(int32_t milliseconds) override;
    void onBattleTime(double, double) override {}
    void notifyHarriedResouce(uint32_t type, int32_t remaining, int32_t plundered) override;

    // ---- what the scripts hand over ----
    void onReceivedAttacker(const char* name, const char* guildName, int32_t noGuild, int32_t guildIcon) override;
    void onReceivedDefender(const char* name, const char* guildName, int32_t noGuild, int32_t guildIcon) override;
    void onReceiveIsAttacker(bool attacker) override { isAttacker_ = attacker; }
    void onReceivedHarriableResouce(uint32_t, int32_t) override {}
    void onReceivedHarriableRing(int32_t, int32_t) override {}
    void onReceiveAttackerHarriableArmy(uint32_t type, int32_t level, int32_t count) override;
    void onReceiveAttackerLoseArmy(uint32_t type, int32_t level, int32_t count) override;
    void onReceiveDefenderHarriableArmy(uint32_t type, int32_t level, int32_t count) override;
    void onReceiveDefenderLoseArmy(uint32_t type, int32_t level, int32_t count) override;
    void onReceiveStar(int32_t, int32_t defenderRings, int32_t attackerRings) override;
    void onReceiverResouces(uint32_t type, int32_t amount) override;
    void onReceiveRemainResouces(uint32_t type, int32_t amount) override;
    void onReceiveDeadSoldier(uint32_t, int32_t, int32_t) override {}
    void onReceiveLoseArmy(uint32_t, int32_t, int32_t) override {}
    void onReceiveBattleStars(int32_t, int32_t) override {}
    void onReceivedResultCellData(uint32_t, int32_t, bool) override {}

    // ---- the buttons ----
    void onGoHomeTouched();
    void onSpeedTouched(wren::ui::Widget* button);
    void onReplayTouched();
    // The curtain is closed over the screen.
    void goHomeLoaded();

    // The battle statistics' armies into the four lists, with the guild cells.
    void fillArmyLists();
    // The speed a tag stands for: 1, 2 or 4 (any other tag plays at 1).
    static int32_t speedOfTag(int32_t tag) { return tag == 2 || tag == 4 ? tag : 1; }
    // The speed after `speed`: 1, 2, 4, then 1 again.
    static int32_t nextSpeed(int32_t speed) { return speed > 3 ? 1 : speed * 2; }

    // From the entry until the countdown's last picture: the playback waits.
    bool isCountingDown() const { return countingDown_; }
    bool isAttacker() const { return isAttacker_; }
    bool crystalPulseReady() const { return crystalPulseReady_; }
    bool waterPulseReady() const { return waterPulseReady_; }
    int32_t attackerNoGuild() const { return attackerNoGuild_; }
    int32_t attackerGuildIcon() const { return attackerGuildIcon_; }
    int32_t defenderNoGuild() const { return defenderNoGuild_; }
    int32_t defenderGuildIcon() const { return defenderGuildIcon_; }
    wren::ui::Widget* resultPanel() const { return resultPanel_; }
    ArrowAirShip* arrows() const { return arrowAirShip_.get(); }

private:
    // The side panels and what each side's operations write to.
    struct Side {
        const char* panel;
        const char* resultName;
        const char* resultIcon;
        const char* endList;
        const char* loseList;
        int32_t* noGuild;
        int32_t* guildIcon;
    };
    Side attackerSide();
    Side defenderSide();

    wren::ui::Widget* find(const char* name) const;
    // In the side panel; in root when the panel is missing.
    wren::ui::Widget* inPanel(const char* panel, const char* name) const;
    // In the result panel; in root without one.
    wren::ui::Widget* inResult(const char* name) const;
    void initTexts();
    void actionCountdown();
    void countdownStep(const char* frame, bool last);
    void showResultLabel(int32_t stars);
    // The outcome's text id for these stars, as the viewer's side reads them.
    const char* outcomeText(int32_t stars) const;
    void receiveSide(const Side& side, const char* name, const char* guildName, int32_t noGuild, int32_t guildIcon);
    void addArmyCell(const char* list, uint32_t type, int32_t level, int32_t count, bool attackerList);
    void addGuildCell(const Side& side);
    void fillSide(const FightResult::UnitMap& units, bool attackers);
    // Restarts the fight loop with that period.
    static void restartFightLoop(uint64_t periodMs);
    static void stopFightLoop();

    bool isAttacker_ = false;
    bool countingDown_ = false;
    bool crystalPulseReady_ = true;
    bool waterPulseReady_ = true;
    int32_t attackerNoGuild_ = 1;
    int32_t attackerGuildIcon_ = -1;
    int32_t defenderNoGuild_ = 1;
    int32_t defenderGuildIcon_ = -1;
    wren::ui::Widget* armyCellTemplate_ = nullptr;
    wren::ui::Widget* resultPanel_ = nullptr;
    wren::ui::Widget* timeLabel_ = nullptr;
    std::unique_ptr<ArrowAirShip> arrowAirShip_;
};
