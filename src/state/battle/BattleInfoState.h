#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/common/TimeSystem.h"
#include "src/fight/BattleCenter.h"
#include "src/script/visitors/battle/TrophiesVisitor.h"
#include "src/state/shell/BaseAppState.h"
#include "wren/ui/Widget.h"

namespace wren::ui {
class ListView;
}

// The battle log ("BattleInfoState.ejson"): a side panel at the right edge of the home
// screen and the world map listing what happened to the player's base and wars. Each
// entry is a cell cloned from a template of the layout: a battle about to start or
// running against the player (kinds 0 to 3, with a live countdown), a lost war whose
// resources can be accepted (kind 4), or a trophy whose plunder is collected on the
// remains screen (5 and above). The panel rests behind the right edge with its tab and
// a badge counting the entries, slides in when the tab is tapped and out of the way
// when a window or the home menu opens. The scripts' "Trophies" table delivers the
// entries through the TrophiesVisitor and reports through user events 23 and 43.
//
// Opened as a popup; every visitor call and event while it is closed does nothing.
// Main thread only.
class BattleInfoState : public BaseAppState,
                        public BattleCenter::DefenseStateListener,
                        public kestrel::UserEventListener,
                        public TrophiesVisitor,
                        public kestrel::ITimerCallBack {
public:
    // A battle cell's countdown.
    struct GoBattleCountTime {
        // The client's server clock when the entry came, in ms.
        double start = 0.0;
        // Seconds left now, and at `start`.
        int32_t remaining = 0;
        int32_t total = 0;
        wren::ui::Widget* timeText = nullptr;
        wren::ui::Widget* labelText = nullptr;
        int32_t kind = 0;
    };
    // Where the panel stands (the list's tag).
    enum PanelState : int32_t { kPanelUnplaced = 0, kPanelCollapsed = 1, kPanelExpanded = 2 };
    enum Event : int32_t { kEventRefresh = 23, kEventAccepted = 43 };
    // The first cell kind of each template.
    static constexpr int32_t kKindWarLost = 4;
    static constexpr int32_t kKindTrophy = 5;
    static constexpr int32_t kLastBattleKind = 3;
    static constexpr uint64_t kTimerMs = 200;
    static constexpr float kSlideSeconds = 0.25f;
    static constexpr float kBadgeFadeSeconds = 0.15f;
    // An empty panel stands this far past the window's edge.
    static constexpr float kEmptyMargin = 50.0f;
    // The curtain type whose call the remains screen's data waits behind.
    static constexpr int32_t kRemainsCurtain = 3;
    // A trophy's replay: its curtain, the scripts' answer that it is ready (the event's
    // first word), and the fight loop's period back home.
    static constexpr int32_t kReplayCurtain = 7;
    static constexpr int32_t kReplaySource = 3;
    static constexpr uint64_t kFightTickMs = 60;

    using BaseAppState::BaseAppState;
    ~BattleInfoState() override;

    // Entering: the list emptied, the panel placed, the listeners and the timer, and
    // the scripts asked for the list.
    bool openState(State_Action action) override;
    // The panel's own texts in the language now chosen.
    void refreshTexts();
    void closeState(State_Action action) override;

    // Windows and menus that open over the right edge move the panel away (true) and
    // back (false); nothing while the screen is closed.
    void setPanelHidden(bool hide);
    // Events 23 (the list refreshed, by its first word) and 43 (resources accepted).
    bool onUserEvent(kestrel::XEvent* event) override;
    // A new cell of the kind; texts may be null.
    void onReceiveTrophiesInfo(int32_t kind, int32_t extra, const char* name, int32_t noGuild, const char* guildName,
                               int32_t guildIcon, double timeMs) override;
    // The results on the cell just made; nothing without one.
    void onReceiveTrophiesResult(int32_t crystal, int32_t magicWater, int32_t ring, int32_t stars, int32_t percent,
                                 int32_t entryId) override;
    // The battle centre's minute while the player's defence is deployed: the list again.
    void onMinute() override;
    // The rest of the defence state is the home screen's and the schedule's.
    void onShieldTime(int32_t) override {}
    void onReceivedDeployedState(const char*, uint32_t, double, uint32_t, int32_t, int32_t, int32_t, int32_t) override {}
    void onTick(uint64_t) override {}
    void onWaitDefense(bool) override {}
    // The countdowns; always true.
    bool onTimer(uint64_t milliseconds) override;

    int32_t panelState() const;
    wren::ui::Widget* panel() const { return panel_; }
    wren::ui::ListView* list() const { return list_; }
    wren::ui::Widget* currentCell() const { return currentCell_; }
    wren::ui::Widget* pendingCell() const { return pendingCell_; }
    const std::vector<GoBattleCountTime>& countdowns() const { return countdowns_; }

private:
    wren::ui::Widget* widget(const char* name) const;
    void onPanelButtonTouched(wren::Ref* sender, wren::ui::Widget::TouchEventType type);
    void onAcceptTouched(wren::Ref* sender, wren::ui::Widget::TouchEventType type);
    void refreshPanel();
    void setPanelState(int32_t state);
    // The badge fades out, takes the number of cells, and fades in.
    void updateTrophiesViewNum();
    // Every cell and countdown goes, and with them the cells the screen remembers.
    void clearList();
    // The countdowns shown; with `endsGo` the first one that ended goes and the list is
    // asked for again.
    void tickCountdowns(bool endsGo);
    // The curtain's call once it has closed.
    void requestRemains();
    // A trophy's cell tapped: the scripts make its battle's replay ready.
    void onTrophyTouched(wren::Ref* sender, wren::ui::Widget::TouchEventType type);
    // Behind the curtain: the replay plays, or (no video) the way home.
    void replayStart();

    std::vector<GoBattleCountTime> countdowns_;
    wren::ui::Widget* panel_ = nullptr;
    wren::ui::ListView* list_ = nullptr;
    // The cell the results go to: the last one made.
    wren::ui::Widget* currentCell_ = nullptr;
    // The lost war whose acceptance was asked for: the cell event 43 takes away.
    wren::ui::Widget* pendingCell_ = nullptr;
};
