#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Kestrel/src/common/Kestrel.h"
#include "src/fight/BattleCenter.h"
#include "src/state/shell/BaseAppState.h"
#include "src/state/tutorial/FirstGuide.h"
#include "src/ui/KeyBackController.h"
#include "wren/ui/Widget.h"

// The defence schedule: a popup over the home screen and the world map listing the
// attacks announced against the player's base, each with the attacker's name and a
// countdown. While any is announced a small panel slides in from the left edge with
// the shortest countdown and the number of attacks; touching it opens the details,
// a cell per attack with its own digit countdown, a defend-now and a defend-later
// button. It follows the battle centre's notices and ticks, and shows the tutorial
// its panel and first defend-now button. Main thread only.
//
// Notices come from downloaded scripts: a notice id must be a finite number inside
// 64 bits, and a cell answers for the attack it was made for (its full id), whatever
// its widget tag can hold.
class DefendTimeState : public BaseAppState,
                        public KeyBackListener,
                        public kestrel::UserEventListener,
                        public BattleCenter::DefenseStateListener,
                        public FirstGuide::DefendTimeStateListener {
public:
    // One announced attack.
    struct DefenseUserData {
        DefenseUserData(const char* name, int64_t id, int32_t remaining, int32_t delayLocked, int32_t param1,
                        int32_t param2, int32_t param3);

        std::string name;
        // Seconds left, counted down every second.
        int32_t remaining;
        int64_t id;
        // Non-zero: no defend-later.
        int32_t delayLocked;
        // The client's server time (ms) when the notice came, and the seconds then.
        double receivedAt;
        int32_t initialRemaining;
        // Handed back to the scripts by a defend-now.
        int32_t param1, param2, param3;
    };
    // Shortest countdown first; equal ones in no set order.
    static bool DefenseUserDataSort(const DefenseUserData& a, const DefenseUserData& b) {
        return a.remaining < b.remaining;
    }

    // The scripts' data for a defence has come: the transition to the defence.
    static constexpr int32_t kDefendDataEvent = 11;
    static constexpr int32_t kGuideEndEvent = 63;
    static constexpr float kSlideSeconds = 0.25f;
    static constexpr uint64_t kTickMs = 1000;
    // A countdown below this many seconds is red.
    static constexpr int32_t kUrgentSeconds = 301;
    // The most a cell's digits show: 99:59:59.
    static constexpr int32_t kLongestCountdown = 99 * 3600 + 59 * 60 + 59;
    static constexpr const char* kCellName = "cloneCell";

    using BaseAppState::BaseAppState;
    ~DefendTimeState() override;

    bool openState(State_Action action) override;
    // The panel's own texts in the language now chosen (the cells made from now on too).
    void refreshTexts();
    void closeState(State_Action action) override;
    bool onUserEvent(kestrel::XEvent* event) override;

    // ---- the tutorial ----
    // "defense_time", the summary panel.
    wren::ui::Widget* getDefenseTimeWidget() override;
    // The world point of the cell template's "btn_now_defense"; the origin without it.
    wren::Vec2 getDefendNowButtonPosition() override;

    // The details shown with a cell per attack, as a touch on the summary panel does.
    void openDetails();

    // A back press that reaches the schedule is swallowed.
    void onKeyBack() override {}

    // ---- the battle centre ----
    // A shield keeps every attack away: the attacks announced before it are turned away.
    void onShieldTime(int32_t seconds) override;
    void onReceivedDeployedState(const char* name, uint32_t extra, double id, uint32_t remaining, int32_t delayLocked,
                                 int32_t param1, int32_t param2, int32_t param3) override;
    // At most once a second of server time: the countdowns, then the panel.
    void onTick(uint64_t milliseconds) override;
    void onMinute() override {}
    void onWaitDefense(bool) override {}

    // The building windows slide the panel out of their way (true) and back; only
    // while the schedule is open.
    void setPanelHidden(bool hidden);

    const std::vector<DefenseUserData>& entries() const { return entries_; }
    wren::ui::Widget* panel() const { return panel_; }
    wren::ui::Widget* detailsPanel() const { return detailsPanel_; }
    // The cells of the details list, in the list's order, with the attack each is for.
    struct Cell {
        wren::ui::Widget* widget;
        int64_t id;
    };
    const std::vector<Cell>& cells() const { return cells_; }

private:
    void refreshPanel();
    void refreshDetails();
    void clearCells();
    wren::ui::Widget* makeCell(const DefenseUserData& entry);
    // The cell's six digit images.
    static void setCellCountdown(wren::ui::Widget* cell, int32_t seconds);
    wren::ui::Widget* list() const;

    void onPanelTouched(wren::Ref* sender, wren::ui::Widget::TouchEventType type);
    void onCloseDetails(wren::Ref* sender, wren::ui::Widget::TouchEventType type);
    void onDefendNow(wren::Ref* sender, wren::ui::Widget::TouchEventType type);
    void onDefendLater(wren::Ref* sender, wren::ui::Widget::TouchEventType type);
    void closeDetails();
    // The battle log's side panel makes way (true) while the details show, and comes
    // back (false).
    void setBattleLogHidden(bool hidden);

    wren::ui::Widget* panel_ = nullptr;
    wren::ui::Widget* detailsPanel_ = nullptr;
    wren::ui::Widget* cellTemplate_ = nullptr;
    std::vector<DefenseUserData> entries_;
    std::vector<Cell> cells_;
    // The server time of the last countdown run, for the whole run of the program.
    std::optional<double> lastRun_;
};
