/*
 * Runs the home screen: opening it wires the layout's buttons, the knapsack menu, the timer, the
 * listeners and the script polls, and closing it takes the listeners and the timer off again. A
 * tap on a wired button goes through onButtonTouched to runButton, which picks the action by the
 * widget's name and mostly folds the knapsack menu before it opens another screen. The menu's open
 * or closed state lives in the panel's tag, shared by the toggle, the collapse and the entry.
 * Script, tutorial and screen calls may close this screen halfway, so the handlers hold a
 * reference to it and the entry checks isActive again. The later methods let the tutorial show,
 * disable and locate the buttons, and they put up with widgets the layout lacks.
 */
#include "src/state/home/HomeState.h"

#include "Kestrel/src/common/Kestrel.h"
#include "src/app/AppGame.h"
#include "src/app/GameClient.h"
#include "src/fight/BattleCenter.h"
#include "src/game/controller/operations/BuildingOperateSet.h"
#include "src/game/controller/operations/OperationCodes.h"
#include "src/script/ScriptCall.h"
#include "src/state/battle/BattleInfoState.h"
#include "src/state/battle/DefendTimeState.h"
#include "src/state/player/PlayerInfoState.h"
#include "src/state/popups/GameActivityNoticeState.h"
#include "src/state/shell/WaittingState.h"
#include "src/state/shell/XMessageBox.h"
#include "src/state/shop/ShopState.h"
#include "src/state/social/ChatState.h"
#include "src/ui/FormatHelpers.h"
#include "src/ui/RefHold.h"
#include "src/ui/ScreenWidgets.h"
#include "src/ui/actions/XCallFunc.h"
#include "src/ui/actions/XStepAction.h"
#include "src/world/GameWorld.h"
#include "wren/actions/ActionEase.h"
#include "wren/actions/ActionInstant.h"
#include "wren/actions/ActionInterval.h"
#include "wren/actions/PropertyActions.h"
#include "wren/ui/Layout.h"
#include "wren/ui/WidgetLookup.h"

namespace {

using TouchType = wren::ui::Widget::TouchEventType;

// The buttons the entry wires to the screen's one handler, in the order it wires them.
const char* const kHomeButtons[] = {
    "addShield", "addWorker", "Button_addGems", "BtnGoManor", "playerHead", "mailButton", "btn_rank",
    "camp_compare", "btn_achievement", "btn_building", "btn_guild", "btn_set", "btn_shop", "Button_DailyTask",
    "btn_Login_reward", "btn_Limit_privilege", "button_vip", "button_pow", "me_crystal", "me_magicspring",
};

// The side panels that stand beside the home screen, opened at once when closed.
const char* const kHomeSidePanels[] = {"ChatState", "BattleInfoState", "DefendTimeState"};

// The buttons the tutorial switches off and on as groups.
const char* const kHomeOtherButtons[] = {
    "mailButton", "btn_shop", "playerHead", "camp_compare", "addWorker", "addShield", "Button_addGems",
    "btn_Limit_privilege", "btn_Login_reward", "Button_DailyTask", "button_pow",
};
// Differs from the group above in that it takes in BtnGoManor, me_crystal and me_magicspring but
// not btn_Limit_privilege, whose own handler ignores taps while the tutorial runs. The knapsack
// panel is in neither table; both setters switch it through knapsack_.
const char* const kHomeAllButtons[] = {
    "btn_shop", "playerHead", "camp_compare", "addWorker", "addShield", "Button_addGems", "BtnGoManor",
    "mailButton", "btn_Login_reward", "Button_DailyTask", "button_pow", "me_crystal", "me_magicspring",
};

// Buttons whose caption the texts fill and then hide: the icons speak for them.
struct HomeCaption {
    // A widget name to look up. In the captions table it is the button that contains a label
    // called "name"; in the knapsack table it is the label itself.
    const char* button;
    // Passed through translatedText at every refresh, so a change of language needs no change
    // here.
    const char* textId;
};
const HomeCaption kHomeCaptions[] = {
    {"btn_shop", "TID_HOME_MENU_SHOP"},      {"btn_Login_reward", "TID_HOME_MENU_SHOP"},
    {"Button_DailyTask", "TID_MISSION"},     {"btn_Limit_privilege", "TID_SPECIAL_OFFERS"},
    {"BtnGoManor", "TID_LANDGRAVE"},         {"mailButton", "TID_MAIL"},
    {"button_vip", "TID_PRIVILEGE"},         {"button_pow", "TID_ACHIEVEMENT_ACCEPT"},
};
// Labels of the knapsack menu (in the root without one).
const HomeCaption kHomeKnapsackLabels[] = {
    {"Label_Set", "TID_GAME_SET"},           {"Label_Guild", "TID_BTN_GUILD"},
    {"label_rank", "TID_RANK"},              {"label_achievement", "TID_ACHIEVEMENT"},
    {"label_build", "TID_HOME_MENU_BUILD"},
};

// Changes visibility and the enabled flag but leaves the touch flag alone. A caller whose button
// may have had its touch switched off has to set that one separately, as setShopButtonEnabled
// does.
void homeShowEnable(wren::ui::Widget* widget, bool on) {
    if (!widget) return;
    widget->setVisible(on);
    widget->setEnabled(on);
}

// A missing widget is skipped, so the name tables may list buttons that a given layout does not
// have.
void homeTouch(wren::ui::Widget* widget, bool on) {
    if (widget) widget->setTouchEnabled(on);
}

// The top middle of the widget in world points; the zero point without it.
wren::Vec2 homeTopCentre(const wren::ui::Widget* widget) {
    if (!widget) return wren::Vec2();
    // The point is taken in the widget's own space and then converted: a widget 80 wide and 60
    // high gives (40, 60) before the conversion.
    const wren::Size size = widget->getContentSize();
    return widget->convertToWorldSpace(wren::Vec2(size.width * 0.5f, size.height));
}

}  // namespace

// Keeps pointers to the two singletons and looks up no widgets; those are found at each opening,
// once the base class has its layout.
HomeState::HomeState(AppGame* owner, const char* name, const std::string& layoutFile)
    : BaseAppState(owner, name, layoutFile), gameController_(&GameController::instance()),
      gameWorld_(&GameWorld::instance()) {}

// Repeats the removals of closeState for a screen that was never left. The controller's listener
// is cleared only if it is still this object, so a screen that has since taken the place keeps it.
HomeState::~HomeState() {
    // The application's shutdown lets the screens go without leaving them: nothing that
    // outlives it may keep calling this one.
    if (gameController_->listener() == this) gameController_->setListener(nullptr);
    KeyBackController::instance()->removeListener(this);
    if (BattleCenter* battle = GameWorld::instance().battleCenter()) {
        battle->removeDefenseStateListener(this);
        battle->removeBattleResultListener(this);
    }
    // The event and time systems may be gone before the screens at shutdown, so they are asked
    // only while Kestrel exists.
    if (kestrel::Kestrel::isCreated()) {
        kestrel::Kestrel::removeUserEventListener(this);
        if (kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem()) time->removeTimer(this);
    }
}

// Null when no such state is registered or when it is of another type, so callers have to check.
HomeState* HomeState::find() { return dynamic_cast<HomeState*>(AppGame::instance()->findState("HomeState")); }

// Null without a layout as well as for an unknown name, which lets the methods below be called
// while the screen is closed.
wren::ui::Widget* HomeState::widget(const char* name) const {
    return root() ? wren::ui::findWidgetByName(root(), name) : nullptr;
}

// Passes a null parent through as null, so lookups can be nested, as in child(child(knapsack,
// "left"), "list").
wren::ui::Widget* HomeState::child(wren::ui::Widget* parent, const char* name) {
    return parent ? parent->getChildWidgetByName(name) : nullptr;
}

// Searches inside the knapsack panel when there is one and in the whole layout otherwise, so the
// menu's labels and badge are found in both kinds of layout.
wren::ui::Widget* HomeState::knapsackWidget(const char* name) const {
    return knapsack_ ? wren::ui::findWidgetByName(knapsack_, name) : widget(name);
}

// ---- entering and leaving ------------------------------------------------------------

bool HomeState::openState(State_Action action) {
    // The entry calls the scripts, which may switch the screen away again meanwhile.
    RefHold hold(this);
    // Nothing is registered before the base class has opened, so a refused opening leaves nothing
    // to undo.
    if (!BaseAppState::openState(action)) return false;
    gameController_->setListener(this);
    giveAssistBarBack();
    assistRemainingMs_ = -1;

    FirstGuide* guide = FirstGuide::instance();
    if (wren::ui::Widget* goManor = widget("BtnGoManor")) {
        // Starts transparent and without touch, so it cannot be tapped before the fade has ended.
        // This also gives touch back to a button that switched itself off when it was last tapped.
        goManor->setOpacity(0);
        goManor->setTouchEnabled(false);
        goManor->runAction(wren::Sequence::create(
            wren::FadeIn::create(kGoManorFadeSeconds), wren::CallFuncN::create([](wren::Node* node) {
                // The tutorial hands the world map out when its step comes.
                if (!FirstGuide::instance()->isRunning()) static_cast<wren::ui::Widget*>(node)->setTouchEnabled(true);
            }),
            nullptr));
    }
    // The bar belongs to the controller and is hung under this layout at each opening; the getters
    // for its buttons therefore ask for root() first.
    gameController_->operationBar().addToWidget(root());
    attachButtons();
    if (wren::ui::Widget* pow = widget("button_pow")) pow->setVisible(false);
    if (wren::ui::Widget* vip = widget("button_vip")) {
        // Comes after attachButtons: the button keeps its handler but starts hidden and without
        // touch.
        vip->setTouchEnabled(false);
        vip->setVisible(false);
    }
    preparePlacementWindow();
    knapsack_ = widget("knapsack");
    if (knapsack_) {
        // Tag 0 means the menu is closed and 1 that it is open. Resetting it here makes the first
        // tap after any entry an opening one.
        knapsack_->setTag(0);
        knapsack_->addTouchEventListener(
            [this](wren::Ref* sender, TouchType type) { toggleKnapsack(sender, type); });
    }
    if (wren::ui::Widget* camp = widget("camp_compare")) {
        camp->setVisible(false);
        // Placed left by its own width: a panel 200 wide goes to x = -200.
        camp->setPositionX(-camp->getContentSize().width);
    }
    if (wren::ui::Widget* remind = widget("Label_remind")) remind->setVisible(false);
    initCounterTags();
    KeyBackController::instance()->addListener(this);
    refreshPlayerInfo();
    updateWorkers();
    ResouceVisitor::setVisitor(this, true);
    ResouceVisitor::visitResouce(this, true);
    if (GameClient::instance().getGameMode() == 0) callScriptFunction("DailyTask.getDailyTaskList");
    showLayout();
    refreshTexts();
    callScriptWithInt("NoticesBoard.getNoticesBoardList", 1);
    TrophiesVisitor::reset();
    // The script calls above may have closed the screen. Going on would add the timer, the event
    // listener and the polls after closeState had already run, and nothing would take them off
    // until the destructor.
    if (!isActive()) return false;

    if (BattleCenter* battle = gameWorld_->battleCenter()) battle->setDeployedState(true);
    if (kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem()) time->addTimer(this, kTimerMs, true);
    // While the tutorial runs the side panels stay closed here; restoreSidePanels can open them
    // later.
    if (!guide->isRunning()) openSidePanels();
    kestrel::Kestrel::addUserEventListener(this);
    startPolls();
    int32_t knapsackMarks = 0;
    callScriptForInt("CornerMark.getKnapsackMark", knapsackMarks);
    if (wren::ui::Widget* badge = knapsackWidget("bg_new_knapsack")) {
        // The tag keeps the number of marks for later: toggleKnapsack hides the badge while the
        // menu is open and, on closing, shows it again only if the tag is above 0. With 3 marks it
        // comes back, with 0 it stays hidden.
        badge->setTag(knapsackMarks);
        applyBadge(badge, knapsackMarks);
    }
    callScriptFunction("Achievement.tryCheckAchievement");
    updateDailyTaskBadge();
    updateLoginRewardBadge();
    // Buttons go off before the guide runs its step, so that whatever the step switches on
    // afterwards stays on.
    if (guide->isRunning()) {
        setAllButtonsTouchEnabled(false);
        guide->hideArrow();
    }
    guide->runGuideIfNeed();
    guide->notifyHomeEntered();
    // Asked again after runGuideIfNeed, so a tutorial that this call starts or ends is taken into
    // account. While one runs, the scene neither takes touches nor moves.
    gameController_->touchEnabled = gameController_->moveEnabled = !guide->isRunning();
    if (!noticeBoardShown_ && !guide->isRunning()) openNoticeBoard();
    callScriptWithInt("BigMapMgr.setPreMode", 0);
    if (BattleCenter* battle = gameWorld_->battleCenter()) {
        battle->addDefenseStateListener(this);
        battle->addBattleResultListener(this);
    }
    // The tutorial, the notice board and the scripts may have closed the screen since the check
    // above, so the answer is taken afresh.
    return isActive();
}

// Undoes the entry while the layout still exists: visitor, listeners and timer go first, then the
// borrowed bars, and the base class closes last.
void HomeState::closeState(State_Action action) {
    RefHold hold(this);
    ResouceVisitor::setVisitor(this, false);
    kestrel::Kestrel::removeUserEventListener(this);
    gameController_->setListener(nullptr);
    if (BattleCenter* battle = gameWorld_->battleCenter()) {
        battle->removeDefenseStateListener(this);
        battle->removeBattleResultListener(this);
        battle->setDeployedState(false);
    }
    if (kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem()) time->removeTimer(this);
    // The assistance's bar is the build-task centre's: it goes back before the screen
    // forgets it.
    giveAssistBarBack();
    gameController_->operationBar().setVisible(false);
    BaseAppState::closeState(action);
    // Both pointers lead into the layout of the opening that just ended. Cleared, they make
    // collapseKnapsack and the position getters do nothing or return the zero point until the next
    // entry.
    placeWindow_ = nullptr;
    knapsack_ = nullptr;
}

// One handler serves every name in the table. A new button needs an entry there and a branch in
// runButton; with the entry alone its taps do nothing.
void HomeState::attachButtons() {
    for (const char* name : kHomeButtons) {
        if (wren::ui::Widget* button = widget(name)) {
            button->addTouchEventListener(
                [this](wren::Ref* sender, TouchType type) { onButtonTouched(sender, type); });
        }
    }
}

void HomeState::preparePlacementWindow() {
    placeWindow_ = widget("controlButtonWindow");
    if (!placeWindow_) return;
    placeWindow_->setVisible(false);
    placeWindow_->setTouchEnabled(false);
    wren::ui::Widget* cancel = placeWindow_->getChildWidgetByName("cancel");
    wren::ui::Widget* sure = placeWindow_->getChildWidgetByName("sure");
    for (wren::ui::Widget* button : {cancel, sure}) {
        if (!button) continue;
        // Neither button takes touches until a placement begins, although the handler is already
        // attached.
        button->setTouchEnabled(false);
        button->addTouchEventListener(
            [this](wren::Ref* sender, TouchType type) { onPlacementTouched(sender, type); });
    }
    if (cancel && sure) {
        // The window's middle between its two buttons is what stands over the building.
        const wren::Vec2 c = cancel->getWorldPosition();
        // Only the horizontal distance is kept. With cancel at x 100, sure at x 300 and the window
        // at x 150, the middle is 200 and the offset 50.
        const wren::Vec2 s = sure->getWorldPosition();
        const wren::Vec2 middle = c + (s - c) * 0.5f;
        placeWindowOffsetX_ = (middle - placeWindow_->getWorldPosition()).x;
    }
}

void HomeState::startPolls() {
    // The polls run on the knapsack panel, so that they end with the layout.
    if (!knapsack_) return;
    // The lambda keeps the bare pointer to the function name and reads it when the delay has
    // passed, so the name must outlive the action, as a string literal does.
    const auto once = [](const char* function) {
        return XCallFunc::create([function](int32_t) { callScriptFunction(function); }, 0);
    };
    const auto every = [](const char* function, float period) {
        return XStepAction::create([function] { callScriptFunction(function); }, true, period);
    };
    // Each poll is its own action on the panel, so the four delays count side by side from the
    // entry and not one after another.
    knapsack_->runAction(
        wren::Sequence::create(wren::DelayTime::create(kCampRankDelay), once("Rank.getHomeCampRank"), nullptr));
    knapsack_->runAction(
        wren::Sequence::create(wren::DelayTime::create(kAssistInfoDelay), once("GuildManage.getAssistinfo"), nullptr));
    // The delay holds back the start of the stepping; from then on the period sets the pace.
    knapsack_->runAction(wren::Sequence::create(wren::DelayTime::create(kMailDelay),
                                                every("MailMgr.getNewMailNum", kMailPeriod), nullptr));
    knapsack_->runAction(wren::Sequence::create(wren::DelayTime::create(kInjuryDelay),
                                                every("TroopMgr.refreshInjuryArmy", kInjuryPeriod), nullptr));
}

void HomeState::openSidePanels() {
    AppGame* app = owner();
    if (!app) return;
    for (const char* panel : kHomeSidePanels) {
        const BaseAppState* state = app->findState(panel);
        // Panels that are already active are left alone, so returning to the home screen does not
        // open them a second time.
        if (state && !state->isActive()) app->openState(panel, STATE_ACTION_NONE);
    }
}

void HomeState::openNoticeBoard() {
    if (auto* notices = dynamic_cast<GameActivityNoticeState*>(owner() ? owner()->findState("GameActivityNoticeState")
                                                                       : nullptr)) {
        // The mode is set before the opening. The same state serves btn_Limit_privilege with mode
        // 1.
        notices->setPageMode(0);
        owner()->openState("GameActivityNoticeState", STATE_ACTION_NONE);
    }
    // Set even when the notice state was not found, so later entries do not try again.
    noticeBoardShown_ = true;
}

// ---- buttons ---------------------------------------------------------------------------

void HomeState::onButtonTouched(wren::Ref* sender, TouchType type) {
    // Press, move and cancel events are dropped; an action runs when the finger is lifted on the
    // button.
    if (type != TouchType::ENDED) return;
    auto* button = dynamic_cast<wren::ui::Widget*>(sender);
    if (!button) return;
    // The handlers open screens and call the scripts, which may close this one.
    RefHold holdScreen(this);
    RefHold holdButton(button);
    // A copy of the name, so the comparisons in runButton do not depend on the widget while
    // screens open and close.
    const std::string name = button->getName();
    runButton(name, button);
}

void HomeState::runButton(const std::string& name, wren::ui::Widget* button) {
    FirstGuide* guide = FirstGuide::instance();
    // Guide mode 1 blocks the rank, achievement, guild and settings buttons. They return before
    // collapseKnapsack, so the menu stays open as the tutorial left it.
    const bool firstGuide = guide->isRunning() && guide->getGuideMode() == 1;
    if (name == "addShield") {
        collapseKnapsack();
        openShop(kShopShield);
    } else if (name == "addWorker") {
        openWorkerShop();
    } else if (name == "Button_addGems" || name == "btn_shop") {
        collapseKnapsack();
        openShop(kShopGems);
    } else if (name == "BtnGoManor") {
        // Stops a second tap from posting the event twice; the fade at the next entry gives the
        // touch back.
        button->setTouchEnabled(false);
        GameClient::instance().postUserEvent(kEventEnterBigMap, 0, 0, 0);
    } else if (name == "playerHead") {
        collapseKnapsack();
        setRootTouchEnabled(false);
        openPopup("PlayerInfoState", STATE_ACTION_SLIDE_IN);
    } else if (name == "mailButton") {
        collapseKnapsack();
        openPopup("MailState", STATE_ACTION_SLIDE_IN);
    } else if (name == "btn_rank" || name == "camp_compare") {
        if (firstGuide) return;
        collapseKnapsack();
        openPopup("GameRankState", STATE_ACTION_SLIDE_IN);
    } else if (name == "btn_achievement") {
        if (firstGuide) return;
        collapseKnapsack();
        openPopup("AchievementState", STATE_ACTION_SLIDE_IN);
    } else if (name == "btn_building") {
        collapseKnapsack();
        // A building still being placed is given up before the shop opens, and the tutorial is
        // told only after the shop has been asked to open.
        gameController_->cancelTryBuilding();
        openShop(kShopBuildings);
        guide->notifyShopOpened();
    } else if (name == "btn_guild") {
        if (firstGuide) return;
        collapseKnapsack();
        gameController_->operationBar().openGuildCastle();
    } else if (name == "btn_set") {
        if (firstGuide) return;
        collapseKnapsack();
        openPopup("GameSet", STATE_ACTION_SLIDE_IN);
    } else if (name == "Button_DailyTask") {
        // During a tutorial the button answers only while the guide waits for this very tap. In
        // guide mode 1 it is then hidden, after the task screen has been asked to open.
        if (guide->isRunning() && !guide->clickTaskPending()) return;
        collapseKnapsack();
        openPopup("DailyTaskState", STATE_ACTION_SLIDE_IN);
        if (guide->isRunning() && guide->getGuideMode() == 1) button->setVisible(false);
    } else if (name == "btn_Login_reward") {
        if (owner() && owner()->findState("GameActivityState")) openPopup("GameActivityState", STATE_ACTION_NONE);
    } else if (name == "btn_Limit_privilege") {
        if (guide->isRunning()) return;
        if (auto* notices = dynamic_cast<GameActivityNoticeState*>(
                owner() ? owner()->findState("GameActivityNoticeState") : nullptr)) {
            notices->setPageMode(1);
            openPopup("GameActivityNoticeState", STATE_ACTION_NONE);
        }
    } else if (name == "button_vip") {
        if (auto* profile = dynamic_cast<PlayerInfoState*>(owner() ? owner()->findState("PlayerInfoState") : nullptr)) {
            profile->openVipView();
        }
    } else if (name == "button_pow") {
        if (XMessageBox* box = XMessageBox::instance()) {
            // The tap only asks the question. PowState opens from onBanquetAnswered, and only for
            // kResultOk; any other answer changes nothing.
            box->show(kEnergyBoxKind, translatedText("TID_IMPERIAL_BANQUET"), "", this, &HomeState::onBanquetAnswered,
                      kBanquetCost);
        }
    } else if (name == "me_crystal" || name == "me_magicspring") {
        openShop(kShopResources);
    }
}

void HomeState::onPlacementTouched(wren::Ref* sender, TouchType type) {
    if (type != TouchType::ENDED) return;
    auto* button = dynamic_cast<wren::ui::Widget*>(sender);
    if (!button) return;
    RefHold holdScreen(this);
    // Any button other than "sure" counts as a cancel, so a third button wired to this handler
    // would cancel the placement.
    const int32_t code = button->getName() == "sure" ? OP_BUILDING : OP_TRY_BUILDING_CANCEL;
    gameController_->doOperation(code, 0, nullptr);
}

void HomeState::onBanquetAnswered(int32_t result) {
    if (result == XMessageBox::kResultOk) openPopup("PowState", STATE_ACTION_SLIDE_IN);
}

void HomeState::openShop(int32_t page) {
    if (auto* shop = dynamic_cast<ShopState*>(owner() ? owner()->findState("ShopState") : nullptr)) shop->open(page);
}

void HomeState::openPopup(const char* state, State_Action action) {
    if (owner()) owner()->openState(state, action);
}

// Takes its own hold because collapsing the menu and cancelling a placement call out to the
// tutorial and the controller before the shop is opened.
void HomeState::openWorkerShop() {
    RefHold hold(this);
    collapseKnapsack();
    gameController_->cancelTryBuilding();
    openShop(kShopWorkers);
}

// ---- the knapsack menu -------------------------------------------------------------------

void HomeState::toggleKnapsack(wren::Ref*, TouchType type) {
    // Also reached from collapseKnapsack, which passes a made-up ENDED event; the sender is not
    // used.
    if (type != TouchType::ENDED || !knapsack_) return;
    RefHold holdScreen(this);
    RefHold holdLayout(root());
    // Held on its own too: the tutorial told below may let the layout go.
    wren::ui::Widget* knapsack = knapsack_;
    RefHold holdKnapsack(knapsack);
    callScriptFunction("CornerMark.VisitHomeMark");
    wren::ui::Widget* leftList = child(child(knapsack, "left"), "list");
    wren::ui::Widget* upList = child(child(knapsack, "up"), "list");
    wren::ui::Widget* leftFirst = child(leftList, "list_1");
    wren::ui::Widget* upFirst = child(upList, "list_1");
    const bool open = knapsack->getTag() != 0;
    // Ends a slide still under way, so that a quick second tap does not leave two moves pulling
    // the same list.
    for (wren::ui::Widget* list : {leftList, upList}) {
        if (list) list->stopAllActions();
    }
    const auto slide = [](wren::ui::Widget* list, const wren::Vec2& to) {
        if (list) list->runAction(wren::EaseExponentialOut::create(wren::MoveTo::create(kKnapsackSeconds, to)));
    };
    // Turns to a fixed angle and not by an amount, so repeated or interrupted toggles do not add
    // up: closing aims at kKnapsackSpin and opening at its negative.
    const auto spin = [this](float angle) {
        if (wren::ui::Widget* spinner = knapsackWidget("Image_roate")) {
            spinner->stopAllActions();
            spinner->runAction(wren::RotateTo::create(kKnapsackSeconds, angle));
        }
    };
    FirstGuide* guide = FirstGuide::instance();
    auto* battleLog =
        dynamic_cast<BattleInfoState*>(owner() ? owner()->findState("BattleInfoState") : nullptr);
    RefHold holdLog(battleLog);
    wren::ui::Widget* badge = knapsackWidget("bg_new_knapsack");
    if (open) {
        // Closed, each list rests one full size away from its open place at (0, 0): a left list
        // 300 wide goes to (300, 0), an upper list 200 high to (0, -200).
        if (leftList) slide(leftList, wren::Vec2(leftList->getContentSize().width, 0.0f));
        if (upList) slide(upList, wren::Vec2(0.0f, -upList->getContentSize().height));
        if (leftFirst) leftFirst->setVisible(false);
        if (upFirst) upFirst->setVisible(false);
        // Set before the tutorial is told, so a collapseKnapsack called from there finds the menu
        // closed and does not toggle it open again.
        knapsack->setTag(0);
        if (badge) badge->setVisible(badge->getTag() > 0);
        spin(kKnapsackSpin);
        ChatState::setChatCursorShown(true);
        guide->notifyKnapsackClosed();
        // The guide is asked after its notification, which may have moved the tutorial on; while
        // it runs the battle log's panel is left as it is.
        if (!guide->isRunning() && battleLog) battleLog->setPanelHidden(false);
    } else {
        if (leftFirst) leftFirst->setVisible(true);
        if (upFirst) upFirst->setVisible(true);
        slide(leftList, wren::Vec2());
        slide(upList, wren::Vec2());
        knapsack->setTag(1);
        if (badge) badge->setVisible(false);
        spin(-kKnapsackSpin);
        ChatState::setChatCursorShown(false);
        // The opened menu replaces the selected building's buttons; closing it does not bring them
        // back.
        gameController_->operationBar().hideButtons();
        guide->notifyKnapsackOpened();
        if (!guide->isRunning() && battleLog) battleLog->setPanelHidden(true);
    }
}

// Does nothing unless the menu is open, so handlers can call it without asking first.
void HomeState::collapseKnapsack() {
    if (knapsack_ && knapsack_->getTag() == 1) toggleKnapsack(knapsack_, TouchType::ENDED);
}

// ---- texts and language ----------------------------------------------------------------

void HomeState::refreshTexts() {
    if (!root()) return;
    if (wren::ui::Widget* camp = widget("camp_compare")) {
        setWidgetText(wren::ui::findWidgetByName(camp, "title"), translatedText("TID_CAMP_RINGS_COMPARE"));
    }
    setWidgetText(widget("tip"), translatedText("TID_DEFEND_ATTACK"));
    for (const HomeCaption& caption : kHomeCaptions) {
        wren::ui::Widget* button = widget(caption.button);
        // The label is searched for inside its own button because the captions share the widget
        // name "name"; a search from the root could not tell them apart.
        wren::ui::Widget* label = button ? wren::ui::findWidgetByName(button, "name") : nullptr;
        if (!label) continue;
        setWidgetText(label, translatedText(caption.textId));
        label->setVisible(false);
    }
    for (const HomeCaption& label : kHomeKnapsackLabels) {
        setWidgetText(knapsackWidget(label.button), translatedText(label.textId));
    }
    if (wren::ui::Widget* trophies = widget("Trophies")) {
        setWidgetText(widget("label_lock"), translatedText("TID_HOME_MENU_FIGHT_RESULT"));
        setWidgetText(wren::ui::findWidgetByName(trophies, "accept"), translatedText("TID_HOME_BTN_GET"));
    }
    setWidgetText(widget("ShieldNumber"), translatedText("TID_NOTHING"));
}

void HomeState::refreshForLanguage() {
    RefHold hold(this);
    refreshTexts();
    // Workers and resources are written again as well, so that text composed outside refreshTexts
    // also changes language.
    updateWorkers();
    ResouceVisitor::visitResouce(this, true);
    ResouceVisitor::setVisitor(this, true);
    clearWordCaches();
    gameController_->operationBar().reloadButtonTexts(GameController::kButtonFile);
    ChatState::refreshChatTexts();
    // The side panels over the base say their words in the new language too.
    if (auto* log = dynamic_cast<BattleInfoState*>(owner() ? owner()->findState("BattleInfoState") : nullptr)) {
        log->refreshTexts();
    }
    if (auto* schedule = dynamic_cast<DefendTimeState*>(owner() ? owner()->findState("DefendTimeState") : nullptr)) {
        schedule->refreshTexts();
    }
    // The curtain opens last, after the texts have been replaced, so the player does not watch
    // them change.
    WaittingState* curtain = WaittingState::instance();
    curtain->notifyLoaded();
    curtain->runDoorAction(WaittingState::kOpening);
}

// ---- what the tutorial switches and asks -------------------------------------------------

void HomeState::setMainButtonsEnabled(bool on) {
    if (wren::ui::Widget* goManor = widget("BtnGoManor")) {
        homeShowEnable(goManor, on);
        // The entry takes this button's touch away and its fade does not return it during a
        // tutorial, so showing and enabling the button would not be enough.
        goManor->setTouchEnabled(on);
    }
    homeShowEnable(widget("mailButton"), on);
    setLoginRewardButtonEnabled(on);
    setDailyTaskButtonEnabled(on);
    setLimitPrivilegeButtonEnabled(on);
}

void HomeState::setShopButtonEnabled(bool on) {
    wren::ui::Widget* shop = widget("btn_shop");
    homeShowEnable(shop, on);
    // Touch goes on for either value: at an entry under the tutorial
    // setAllButtonsTouchEnabled(false) clears that flag, and homeShowEnable does not restore it.
    // With on false the button is still hidden and disabled.
    homeTouch(shop, true);
}

void HomeState::setHudVisible(bool on) {
    if (on) {
        showLayout();
    } else {
        hideLayout();
    }
}

void HomeState::setLoginRewardButtonEnabled(bool on) { homeShowEnable(widget("btn_Login_reward"), on); }

void HomeState::setLimitPrivilegeButtonEnabled(bool on) { homeShowEnable(widget("btn_Limit_privilege"), on); }

void HomeState::setDailyTaskButtonEnabled(bool on) {
    wren::ui::Widget* daily = widget("Button_DailyTask");
    homeShowEnable(daily, on);
    // Touch is restored for the same reason as in setShopButtonEnabled.
    homeTouch(daily, true);
}

void HomeState::restoreSidePanels(bool on) {
    // False is ignored: this method opens panels and does not close them. Opening also hands
    // movement and touches back to the scene, which the entry withholds during a tutorial.
    if (!on || !isActive()) return;
    RefHold hold(this);
    openPopup("ChatState", STATE_ACTION_NONE);
    for (const char* panel : {"BattleInfoState", "DefendTimeState"}) {
        const BaseAppState* state = owner() ? owner()->findState(panel) : nullptr;
        if (state && !state->isActive()) openPopup(panel, STATE_ACTION_NONE);
    }
    gameController_->moveEnabled = true;
    gameController_->touchEnabled = true;
}

void HomeState::setPowButtonEnabled(bool on) {
    wren::ui::Widget* pow = widget("button_pow");
    // The entry hides this button every time, so a call with true is needed after each opening to
    // show it.
    homeShowEnable(pow, on);
    homeTouch(pow, true);
}

// Returns the zero point while the screen is closed or the layout has no knapsack panel.
wren::Vec2 HomeState::getKnapsackTopPosition() { return homeTopCentre(knapsack_); }

wren::Vec2 HomeState::getDailyTaskButtonPosition() { return homeTopCentre(widget("Button_DailyTask")); }

wren::Vec2 HomeState::getGoManorButtonPosition() { return homeTopCentre(widget("BtnGoManor")); }

wren::ui::Widget* HomeState::getKnapsackList() { return child(child(knapsack_, "up"), "list"); }

wren::ui::Widget* HomeState::getConfirmButton() {
    // Asks isActive and not just for the layout, so a closed screen gives null.
    return isActive() ? child(widget("controlButtonWindow"), "sure") : nullptr;
}

// The operation bar's buttons live under the root layout while the screen is open.
wren::ui::Widget* HomeState::getFinishNowButton() {
    return root() ? gameController_->operationBar().button(OP_FINISH_NOW) : nullptr;
}

wren::ui::Widget* HomeState::getTrainTroopsButton() {
    return root() ? gameController_->operationBar().button(OP_TRAIN_TROOPS) : nullptr;
}

wren::ui::Widget* HomeState::getUpgradeTownHallButton() {
    return root() ? gameController_->operationBar().button(OP_UPGRADE_TOWNHALL) : nullptr;
}

wren::ui::Widget* HomeState::getUpgradeBuildingButton() {
    return root() ? gameController_->operationBar().button(OP_UPGRADE_BUILDING) : nullptr;
}

void HomeState::setKnapsackVisible(bool on) {
    if (isActive()) homeShowEnable(knapsack_, on);
}

void HomeState::setPlayerName(const std::string& name) { setWidgetText(widget("PlayerName"), name); }

void HomeState::setOtherButtonsTouchEnabled(bool on) {
    if (!isActive()) return;
    for (const char* name : kHomeOtherButtons) homeTouch(widget(name), on);
    // The panel is not in the name table and is switched through its own pointer.
    homeTouch(knapsack_, on);
}

// The entry calls this with false before the guide's step runs; the setters for single buttons
// then give touch back where the tutorial wants it.
void HomeState::setAllButtonsTouchEnabled(bool on) {
    if (!isActive()) return;
    for (const char* name : kHomeAllButtons) homeTouch(widget(name), on);
    homeTouch(knapsack_, on);
}

void HomeState::setKnapsackTouchEnabled(bool on) {
    if (isActive()) homeTouch(knapsack_, on);
}

void HomeState::cancelBuildingPlacement() {
    // The tutorial may call at any time: with the screen closed nothing is placed here.
    if (!isActive()) return;
    RefHold hold(this);
    gameController_->doOperation(OP_TRY_BUILDING_CANCEL, 0, nullptr);
}

void HomeState::openDailyTasks() {
    // Goes straight to the screen, without the guide check and the folding of the menu that a tap
    // on Button_DailyTask goes through.
    if (isActive()) openPopup("DailyTaskState", STATE_ACTION_SLIDE_IN);
}

void HomeState::setHudEnabled(bool on) {
    // Switches the root's flag alone; the buttons keep their own flags, so what the tutorial set
    // on them is unchanged when the root is enabled again.
    if (root()) root()->setEnabled(on);
}
