#pragma once

#include <cstdint>
#include <string>

#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/common/TimeSystem.h"
#include "src/fight/BattleCenter.h"
#include "src/game/controller/GameController.h"
#include "src/script/visitors/ResouceVisitor.h"
#include "src/script/visitors/battle/TrophiesVisitor.h"
#include "src/state/shell/BaseAppState.h"
#include "src/state/tutorial/FirstGuide.h"
#include "src/ui/KeyBackController.h"
#include "wren/ui/Widget.h"

class GameWorld;
class TaskProgressDisplayer;

// The home screen ("main.ejson"): the heads-up display over the home base. It shows the
// player's standing (head, name, level, shield, free workers), the resource counters
// with their bars, the camp ring comparison and the badges of new mail, items and daily
// tasks; its buttons lead to every other screen and fold out the knapsack menu; it
// follows a building being placed with the placement window, shows the guild
// assistance's bar over the guild castle and pops up battle results. While it is open
// it listens to the scripts' user events, runs a 200 ms timer and a few script polls,
// and takes the scripts' resource reports; the tutorial steers it through
// FirstGuide::HomeStateListener.
//
// One for the process, made with the other screen states. Its widgets live in the
// layout each entry loads and each leave lets go: every operation that reaches them
// does nothing (or answers the zero point or null) while the layout is gone, and every
// lookup by name may fail, skipping what needs the widget. Main thread only.
class HomeState : public BaseAppState,
                  public GameController::Listener,
                  public kestrel::UserEventListener,
                  public KeyBackListener,
                  public ResouceVisitor,
                  public TrophiesVisitor,
                  public FirstGuide::HomeStateListener,
                  public BattleCenter::DefenseStateListener,
                  public BattleCenter::BattleResultListener,
                  public kestrel::ITimerCallBack {
public:
    // The user events it takes (the scripts know them by these codes).
    enum Event : int32_t {
        kEventWorkers = 3,
        kEventExperience = 5,
        kEventRing = 6,
        kEventEnterShop = 21,
        kEventAssistStart = 33,
        kEventAssistEnd = 34,
        kEventCampRank = 36,
        kEventCornerMarks = 39,
        kEventNewMail = 40,
        kEventAchievementAnimation = 42,
        kEventDailyTasks = 47,
        kEventEnterBigMap = 58,
        kEventMerchant = 64,
    };
    // The shop's pages the screen opens.
    enum ShopPage : int32_t {
        kShopBuildings = 3,
        kShopWorkers = 4,
        kShopResources = 6,
        kShopGems = 7,
        kShopShield = 9,
    };
    static constexpr uint64_t kTimerMs = 200;
    // A guild assistance's bar runs against 20 minutes; while one runs the scripts are
    // asked for it again every 20 s of the client's clock.
    static constexpr int32_t kAssistLengthMs = 1200000;
    static constexpr double kAssistRefreshMs = 20000.0;
    // Counters run this long; the icons pulse to kPulseScale and kPulseSmallScale.
    static constexpr float kCounterSeconds = 0.8f;
    static constexpr float kPulseScale = 1.2f;
    static constexpr float kPulseSeconds = 0.3f;
    static constexpr float kPulseSmallScale = 1.1f;
    static constexpr float kPulseSmallSeconds = 0.1f;
    // The knapsack menu's slides and spin.
    static constexpr float kKnapsackSeconds = 0.25f;
    static constexpr float kKnapsackSpin = 720.0f;
    static constexpr float kGoManorFadeSeconds = 1.0f;
    // The camp comparison keeps each share within these percents; it slides in past
    // its place by a tenth of its width, then settles.
    static constexpr float kCampShareMin = 30.0f;
    static constexpr float kCampShareMax = 70.0f;
    static constexpr float kCampSlideSeconds = 0.25f;
    static constexpr float kCampSettleSeconds = 0.1f;
    // The script polls after each entry, in seconds.
    static constexpr float kCampRankDelay = 30.0f;
    static constexpr float kAssistInfoDelay = 3.0f;
    static constexpr float kMailDelay = 15.0f;
    static constexpr float kMailPeriod = 120.0f;
    static constexpr float kInjuryDelay = 3.5f;
    static constexpr float kInjuryPeriod = 180.0f;
    // What the battle-result box and the banquet box are opened as.
    static constexpr int32_t kResultBoxKind = 5;
    static constexpr int32_t kEnergyBoxKind = 4;
    static constexpr uint32_t kBanquetCost = 1;

    HomeState(AppGame* owner, const char* name, const std::string& layoutFile);
    ~HomeState() override;

    // The registered home screen, or null.
    static HomeState* find();

    // Entering: the layout, the registrations, the counters asked for, the side panels
    // and the polls. False, with nothing else done, when the layout does not load.
    bool openState(State_Action action) override;
    // Leaving: every registration taken back, then the layout goes.
    void closeState(State_Action action) override;

    // ---- the channels it listens to ----
    // User events of the table above; true when taken.
    bool onUserEvent(kestrel::XEvent* event) override;
    // The guild assistance's bar and refresh; always true.
    bool onTimer(uint64_t milliseconds) override;
    // The placement window follows the building being placed: its middle over the
    // building's screen point (the zoom is not used), shown, hidden, and its confirm
    // button grey while the building may not stand where it is.
    void onTryBuildingMoved(float x, float y, float zoom) override;
    void onTryBuildingBegin() override;
    void onTryBuildingEnd() override;
    void onTryBuildingPlaceable(bool placeable) override;
    // A touch on the home scene closes an open knapsack menu.
    void onSceneTouchBegan() override { collapseKnapsack(); }
    // The home screen lies at the bottom of the back stack: the back key leaves it be.
    void onKeyBack() override {}
    void onUpdateResource(uint32_t type, uint32_t amount, uint32_t capacity) override;
    // The battle log's entries are the battle log's; the home screen takes none.
    void onReceiveTrophiesInfo(int32_t, int32_t, const char*, int32_t, const char*, int32_t, double) override {}
    void onReceiveTrophiesResult(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override {}
    // The battle centre's news: the shield time left, and the result of an attack
    // (kind 1) or a defence (kind 0) for the result box. Null texts are "".
    void onShieldTime(int32_t seconds) override;
    void onReceiveBattleResult(int32_t kind, const char* name, int32_t stars, int32_t, int32_t,
                               const char* town) override;
    // The rest of the defence state is the schedule's and the battle log's.
    void onReceivedDeployedState(const char*, uint32_t, double, uint32_t, int32_t, int32_t, int32_t, int32_t) override {}
    void onTick(uint64_t) override {}
    void onMinute() override {}
    void onWaitDefense(bool) override {}

    // ---- what the tutorial switches and asks ----
    void setMainButtonsEnabled(bool on) override;
    void setShopButtonEnabled(bool on) override;
    void setHudVisible(bool on) override;
    void setLoginRewardButtonEnabled(bool on) override;
    void setLimitPrivilegeButtonEnabled(bool on) override;
    void setDailyTaskButtonEnabled(bool on) override;
    void restoreSidePanels(bool on) override;
    void setPowButtonEnabled(bool on) override;
    void setExtraButtonEnabled(bool) override {}
    wren::Vec2 getKnapsackTopPosition() override;
    wren::Vec2 getDailyTaskButtonPosition() override;
    wren::Vec2 getGoManorButtonPosition() override;
    wren::ui::Widget* getKnapsackList() override;
    wren::ui::Widget* getConfirmButton() override;
    wren::ui::Widget* getFinishNowButton() override;
    wren::ui::Widget* getTrainTroopsButton() override;
    wren::ui::Widget* getUpgradeTownHallButton() override;
    wren::ui::Widget* getUpgradeBuildingButton() override;
    void setKnapsackVisible(bool on) override;
    void setPlayerName(const std::string& name) override;
    void setOtherButtonsTouchEnabled(bool on) override;
    void setAllButtonsTouchEnabled(bool on) override;
    void setKnapsackTouchEnabled(bool on) override;
    void cancelBuildingPlacement() override;
    void openDailyTasks() override;
    void setHudEnabled(bool on) override;

    // ---- what other screens and the application ask ----
    // After a change of language: texts, workers, resources, word caches, the
    // operation bar's captions, the chat's texts, and the curtain opened.
    void refreshForLanguage();
    // The system prompt's way to the worker's house: the shop on its workers.
    void openWorkerShop();
    void toggleKnapsack(wren::Ref* sender, wren::ui::Widget::TouchEventType type);
    // Closes the knapsack menu when it is open.
    void collapseKnapsack();
    void refreshTexts();

    // ---- the counters and badges ----
    void updateCrystal(uint32_t amount, uint32_t capacity);
    void updateMagicwater(uint32_t amount, uint32_t capacity);
    void updateGems(uint32_t gems);
    // Also tells the scripts ("UserManage.setMeRing"), with or without a label.
    void updateRing(uint32_t rings);
    // A needed experience of 0 is the level's total from the scripts.
    void updateLevel(uint32_t level, uint32_t experience, int32_t needed);
    void updateWorkers();
    void refreshPlayerInfo();
    void setHead(int32_t iconId);
    // The scripts' camp rings; shown without numbers while both are 0.
    void fetchCampRings();
    // The shares of the two counts (50 each for two zeros), sliding in when asked.
    void updateCampCompare(int32_t first, int32_t second, bool slide);
    void updateDailyTaskBadge();
    // The login reward's badge: 1 while a day's reward waits to be collected.
    void updateLoginRewardBadge();
    void initCounterTags();

    // The first direct child of that name; null without the parent.
    static wren::ui::Widget* child(wren::ui::Widget* parent, const char* name);

    // ---- state ----
    int32_t assistRemainingMs() const { return assistRemainingMs_; }
    bool assistActive() const { return assistActive_; }
    TaskProgressDisplayer* assistBar() const { return assistBar_; }
    double lastAssistRefresh() const { return lastAssistRefresh_; }
    float placeWindowOffsetX() const { return placeWindowOffsetX_; }
    // The notice board opens on the first entry of the run outside the tutorial.
    bool noticeBoardShown() const { return noticeBoardShown_; }

private:
    // A lookup by name in the root layout; null while it is gone.
    wren::ui::Widget* widget(const char* name) const;
    // The same in the knapsack panel, or in the root without one.
    wren::ui::Widget* knapsackWidget(const char* name) const;
    // A count on a badge: shown with the number from 1, hidden below.
    static void applyBadge(wren::ui::Widget* badge, int32_t count);
    void attachButtons();
    void preparePlacementWindow();
    void startPolls();
    void openSidePanels();
    void openNoticeBoard();
    void onButtonTouched(wren::Ref* sender, wren::ui::Widget::TouchEventType type);
    void onPlacementTouched(wren::Ref* sender, wren::ui::Widget::TouchEventType type);
    // The work of one button, found by its name.
    void runButton(const std::string& name, wren::ui::Widget* button);
    void onBanquetAnswered(int32_t result);
    void onResultAnswered(int32_t result);
    void openShop(int32_t page);
    void openPopup(const char* state, State_Action action);
    void updateResource(bool crystal, uint32_t amount, uint32_t capacity);
    void startAssist(int32_t milliseconds);
    void endAssist();
    void giveAssistBarBack();
    void enterBigMap();

    float placeWindowOffsetX_ = 0.0f;
    wren::ui::Widget* placeWindow_ = nullptr;
    GameController* gameController_;
    GameWorld* gameWorld_;
    wren::ui::Widget* knapsack_ = nullptr;
    double lastAssistRefresh_ = 0.0;
    bool assistActive_ = false;
    int32_t assistRemainingMs_ = -1;
    TaskProgressDisplayer* assistBar_ = nullptr;
    bool noticeBoardShown_ = false;
};
