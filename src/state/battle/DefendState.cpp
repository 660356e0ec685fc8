// The battle screen: entering by scene mode and leaving, the exits and user events,
// tower control, the defender's drops and the tutorial's hold on the screen.
#include "src/state/battle/DefendState.h"

#include <algorithm>

#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/scene/ImageNode.h"
#include "src/app/AppGame.h"
#include "src/app/UserEventCodes.h"
#include "src/data/DataCenter.h"
#include "src/data/DataKeys.h"
#include "src/fight/FightModel.h"
#include "src/fight/VideoMgr.h"
#include "src/game/controller/CameraController.h"
#include "src/script/ScriptCall.h"
#include "src/state/battle/MoatButtonAnimation.h"
#include "src/state/battle/TowerControlEffect.h"
#include "src/state/shell/WaittingState.h"
#include "src/state/shell/XMessageBox.h"
#include "src/ui/ArrowAirShip.h"
#include "src/ui/KeyBackController.h"
#include "src/ui/RefHold.h"
#include "src/ui/ScreenWidgets.h"
#include "src/world/GameWorld.h"
#include "src/world/RecordValues.h"
#include "src/world/visuals/DropMarker.h"
#include "src/world/visuals/TextureController.h"
#include "wren/base/Director.h"
#include "wren/extension/TableViewCell.h"
#include "wren/ui/Button.h"
#include "wren/ui/ImageView.h"
#include "wren/ui/Layout.h"
#include "wren/ui/LoadingBar.h"
#include "wren/ui/Widget.h"

namespace {

constexpr const char* kTag = "DefendState";

// The 1 is the argument count and must match the single push in the lambda. The value is captured
// by copy.
void callScriptWithBool(const char* function, bool value) {
    callScriptWith(function, 1, [value](kestrel::ScriptSystem& s) { s.pushBool(value); });
}

// Any of these three types stands for the guild's units as a whole: touching one queues all guild
// entries, and one long touch then sends them.
bool isGuildEntry(uint32_t type) {
    return type == TroopTableView::kGuildUnknown || type == TroopTableView::kGuildMankind ||
           type == TroopTableView::kGuildOrc;
}

// A null widget, or one that is not a Button, is passed over in silence.
void setNormalImage(wren::ui::Widget* button, const char* frame) {
    if (auto* b = dynamic_cast<wren::ui::Button*>(button)) b->loadTextureNormal(frame, wren::ui::Widget::TextureResType::PLIST);
}

}  // namespace

// The null at the end stops the loop in hasRequiredWidgets, so new names go before it. openState
// uses most of these widgets without a null check, which makes this list its precondition.
// "Defensing" is checked apart, since it is looked up with screen::child instead of by search.
const char* const DefendState::kRequiredWidgets[] = {
    "GuildCellTemp", "trooplistbg", "ArmyCellTemp", "CurCellFlag", "TowerCtl", "bg_result_top",
    "bg_result_down", "SoldierCell", "BitmapLabel_star_action", "arrow_airship", nullptr};

DefendState::DefendState(AppGame* owner, const char* name, const std::string& layoutFile)
    : BaseAppState(owner, name, layoutFile), controller_(GameController::instance()),
      troopTable_(std::make_unique<TroopTableView>()) {
    setUserEventEnabled(true);
}

DefendState::~DefendState() {
    // The application's shutdown lets the screens go without leaving them: nothing
    // that outlives this screen may keep calling it.
    if (kestrel::Kestrel::isCreated()) kestrel::Kestrel::removeUserEventListener(this);
    // Each listener slot holds one pointer, and another object may have taken it since. It is
    // cleared only while it still names this screen, so a later owner is not cut off.
    if (AgentRegistry::instance().moatBtnListener() == this) AgentRegistry::instance().setMoatBtnListener(nullptr);
    if (FightResult::instance().listener == this) FightResult::instance().setListener(nullptr);
    if (BattleCenter* battle = GameWorld::instance().battleCenter(); battle && battle->listener() == this) {
        battle->setListener(nullptr);
    }
    if (controller_.longTouchListener() == this) controller_.setLongTouchListener(nullptr);
    removeDropMarker();
    panels_.unbind();
}

// Null without an application, without a state of that name, or when that state is of another
// class.
DefendState* DefendState::find() {
    AppGame* app = AppGame::instance();
    return app ? dynamic_cast<DefendState*>(app->findState("DefendState")) : nullptr;
}

wren::ui::Widget* DefendState::widget(const char* name) const { return root() ? screen::find(root(), name) : nullptr; }

// The whole layout is searched only when the panel itself is null. A name that a present panel
// lacks gives null, not a widget of the same name elsewhere.
wren::ui::Widget* DefendState::under(wren::ui::Widget* panel, const char* name) const {
    return panel ? screen::find(panel, name) : widget(name);
}

// Stops at the first missing widget, so the log names one at a time even when several are gone.
bool DefendState::hasRequiredWidgets() const {
    for (const char* const* name = kRequiredWidgets; *name; ++name) {
        if (!widget(*name)) {
            kestrel::Logger::instance()->error(kTag, "%s lacks the widget %s", layoutFile().c_str(), *name);
            return false;
        }
    }
    if (!screen::child(root(), "Defensing")) {
        kestrel::Logger::instance()->error(kTag, "%s lacks the widget Defensing", layoutFile().c_str());
        return false;
    }
    return true;
}

// ---- entering and leaving ------------------------------------------------------------

bool DefendState::openState(State_Action action) {
    // The entry calls the scripts, which may switch the screen away meanwhile.
    RefHold hold(this);
    if (!BaseAppState::openState(action)) return false;
    // A layout the screen cannot build on is refused before anything hears of it.
    if (!hasRequiredWidgets()) {
        // The base class has already opened with this layout, so a refusal has to let it go again
        // before returning false.
        releaseLayout();
        return false;
    }
    moatButtonAnimation_.reset();
    guildDropping_ = 0;
    // Each battle's guild units count afresh.
    guildDropped_ = guildTotal_ = guildDropTick_ = 0;
    guildQueue_.clear();
    // Housing space already spent on drops. checkPopulation adds to it and compares it with the
    // script's allowance, so it has to start at zero for each battle.
    populationUsed_ = 0;
    callScriptWithBool("TroopMgr.setIsUsedGuildArmy", false);

    screen::setVisible(widget("GuildCellTemp"), false);
    troopBar_ = widget("trooplistbg");
    wren::ui::Widget* cellTemplate = widget("ArmyCellTemp");
    cellTemplate->setVisible(false);
    // Cells take their width from the template and their height from the bar, so a row fills the
    // bar whatever the template's own height.
    const wren::Size barSize = troopBar_->getContentSize();
    troopTable_->attachTo(troopBar_, wren::Vec2(0, 0), barSize,
                          wren::Size(cellTemplate->getContentSize().width, barSize.height), 10);
    troopTable_->reload(-1, cellTemplate);
    troopTable_->setListener(this);
    wren::ui::Widget* mark = widget("CurCellFlag");
    mark->setVisible(false);
    troopTable_->setSelectMark(mark);

    overPanel_ = widget("DefendOver");
    towerCtlButton_ = widget("TowerCtl");
    // Tag 1 means tower control is not selected, 2 that it is. onTouchTowerCtl acts only on tag 1,
    // so this must be set before the call near the end of openState, which selects it.
    towerCtlButton_->setTag(1);
    towerControlEffect_ = std::make_unique<TowerControlEffect>();
    towerControlEffect_->attachTo(towerCtlButton_);

    wren::ui::Widget* resultTop = widget("bg_result_top");
    wren::ui::Widget* resultBottom = widget("bg_result_down");
    resultTop->setVisible(false);
    resultBottom->setVisible(false);
    // The cell under the bottom panel is preferred to one elsewhere in the layout.
    // hasRequiredWidgets has found the name somewhere, so the second search leaves no null for the
    // next line.
    wren::ui::Widget* soldierCell = screen::find(resultBottom, "SoldierCell");
    if (!soldierCell) soldierCell = widget("SoldierCell");
    soldierCell->setVisible(false);
    wren::ui::Widget* star = widget("BitmapLabel_star_action");
    star->setTag(0);
    const wren::Size window = wren::Director::getInstance()->getWinSize();
    star->setPosition(wren::Vec2(window.width / 2, window.height / 2));
    star->setVisible(false);
    panels_.bind(overPanel_, resultTop, resultBottom, soldierCell, star);

    arrowAirShip_ = std::make_unique<ArrowAirShip>(widget("arrow_airship"));

    // The listeners are set only now that the widgets and the panels are in place, because a
    // callback may reach for them. closeState and the destructor take them back.
    AgentRegistry::instance().setMoatBtnListener(this);
    if (BattleCenter* battle = GameWorld::instance().battleCenter()) battle->setListener(this);
    FightResult::instance().setListener(this);
    controller_.touchEnabled = controller_.moveEnabled = controller_.defendScreen = true;
    if (CameraController* camera = controller_.cameraController()) camera->setTouchEnable(true);

    wireButtons();
    kestrel::Kestrel::addUserEventListener(this);
    initTexts();

    wren::ui::Widget* defensing = screen::child(root(), "Defensing");
    defensing->setVisible(true);
    wren::ui::Widget* guildIcon = screen::find(defensing, "Image_guild_icon");
    wren::ui::Widget* gotPanel = screen::find(defensing, "Panel_had_got_resource");
    if (guildIcon && gotPanel) guildIconGap_ = guildIcon->getPositionY() - gotPanel->getPositionY();

    troopTable_->setReportTaken(false);
    screen::setVisible(overPanel_, false);
    // With no entry and no cell selected onLongTouch returns early, so nothing can be dropped
    // until a troop cell has been touched.
    selectedCell_ = nullptr;
    selectedEntry_ = nullptr;
    selectedIndex_ = 0;

    FirstGuide* guide = FirstGuide::instance();
    // Under the tutorial the battle starts here only in guide mode 2; in other guide modes the
    // screen opens without startBattle. Outside the tutorial it starts at once.
    if (guide->isRunning()) {
        for (const char* name : {"btn_replay", "btn_share"}) {
            if (wren::ui::Widget* button = widget(name)) button->setEnabled(false);
        }
        BattleDefendVistor::visitGuideInfo(this);
        // The call before may have closed the screen, which releases the layout and nulls the
        // widget pointers. The same test follows other calls out of this class before widgets are
        // used again.
        if (!root()) return false;
        if (guide->getGuideMode() == 2) {
            startBattle();
            screen::setActive(widget("Button_end_war"), false);
        }
    } else {
        startBattle();
    }
    if (!root()) return false;
    for (const char* side : {"ChatState", "DefendTimeState", "BattleInfoState"}) {
        BaseAppState* state = owner() ? owner()->findState(side) : nullptr;
        if (state && state->isActive()) state->closeState(STATE_ACTION_NONE);
    }
    // The battle opens with tower control selected, which also keeps long touches from dropping
    // troops. The null sender marks this as the screen's own call, so the tutorial is not told of
    // a touch the player never made.
    onTouchTowerCtl(nullptr);
    shieldLevel_ = 3;
    actionCountdown();
    if (guide->isRunning()) {
        // This comes after startBattle and the selection above, so neither can leave these
        // controls open. pointAtArmyCell later frees the troop table and the burn button, and
        // pointAtBurnMoat the burn button.
        for (const char* name : {"bornMoat", "iceMoat"}) {
            if (wren::ui::Widget* button = widget(name)) button->setTouchEnabled(false);
        }
        troopTable_->setTouchEnabled(false);
    }
    // Not simply true: a script or visitor called on the way may have switched to another screen.
    return isActive();
}

// The handlers run under a RefHold because they may lead to this screen being closed while its own
// member function is still running. A button the layout lacks is skipped.
void DefendState::wireButtons() {
    auto wire = [this](const char* name, void (DefendState::*handler)()) {
        if (wren::ui::Widget* button = widget(name)) {
            onTouchEnded(button, [this, handler] {
                RefHold hold(this);
                (this->*handler)();
            });
        }
    };
    // Wired apart from the others because its handler takes a sender. Passing the button tells a
    // real touch from the null of openState.
    if (towerCtlButton_) {
        onTouchEnded(towerCtlButton_, [this] {
            RefHold hold(this);
            onTouchTowerCtl(towerCtlButton_);
        });
    }
    wire("bornMoat", &DefendState::onTouchBurnMoat);
    wire("iceMoat", &DefendState::onTouchIceMoat);
    wire("Button_end_war", &DefendState::onTouchEndWar);
    wire("btn_sure", &DefendState::onTouchSure);
    // Replay and share go straight to the scripts and capture nothing of this screen, so they need
    // no hold.
    if (wren::ui::Widget* replay = widget("btn_replay")) {
        onTouchEnded(replay, [] { callScriptFunction("MailMgr.BattleOverReplay"); });
    }
    if (wren::ui::Widget* share = widget("btn_share")) {
        onTouchEnded(share, [] { callScriptWithInt("MailMgr.shareVideoByWarid", 0); });
    }
}

// Chooses the battle's set-up by game mode. Modes 4, 18 and 11 get the attack controls and their
// own script and visitor; any other mode is turned into live defence. The root is tested after the
// calls out, since each may close the screen.
void DefendState::startBattle() {
    const int32_t mode = controller_.getGameMode();
    FirstGuide* guide = FirstGuide::instance();
    RouteController& routes = controller_.routeController();
    auto attackHud = [&] {
        screen::setActive(screen::child(root(), "Panel_Online_Defend"), false);
        screen::setActive(widget("Button_end_war"), !guide->isRunning());
        // The star bar moves down by its own height, for instance from y 500 to 440 when it is 60
        // high. The move is relative to where the bar stands, so running this twice on one layout
        // would lower it twice.
        if (wren::ui::Widget* stars = widget("star_bg")) {
            stars->setPositionY(stars->getPositionY() - stars->getContentSize().height);
        }
        troopTable_->setVisible(false);
        troopTable_->setTouchEnabled(false);
        if (guide->isRunning()) moatButtonAnimation_ = std::make_unique<MoatButtonAnimation>();
    };
    if (mode == 4 || mode == 18) {
        attackHud();
        if (mode == 18) {
            callScriptWithObject("CommonBattle.deployed", "RouteController", &routes);
            if (!root()) return;
            BattleDefendVistor::visitCommonInfo(this);
        } else {
            callScriptWithObject("BattleSingle.deployed", "RouteController", &routes);
            if (!root()) return;
            BattleDefendVistor::visitSingleInfo(this);
        }
    } else if (mode == 11) {
        // Mode 11 uses the same script and visitor as mode 4, but here the script runs before the
        // controls are arranged. The root test must therefore come before attackHud, which works
        // on the layout.
        callScriptWithObject("BattleSingle.deployed", "RouteController", &routes);
        if (!root()) return;
        attackHud();
        BattleDefendVistor::visitSingleInfo(this);
    } else {
        screen::setActive(screen::child(root(), "Panel_Online_Defend"), true);
        screen::setActive(widget("Button_end_war"), false);
        troopTable_->setVisible(!guide->isRunning());
        // Whatever the mode was, it is live defence from here on. showDefenderInfo reads the mode
        // again at the end of this function and so takes its live branch.
        controller_.setGameMode(kLiveDefence);
        moatButtonAnimation_ = std::make_unique<MoatButtonAnimation>();
        updateFreezeButton();
        updateBurnButton();
        BattleDefendVistor::visitDefendInfo(this);
        if (!root()) return;
        callScriptFunction("BattleDefend.start");
    }
    if (!root()) return;
    routes.setCameraFollow(true);
    showDefenderInfo();
}

namespace {

// The defender's name label of the result panel waits hidden in the layout: the battles
// that name nobody leave no empty label behind.
void showName(wren::ui::Widget* label, const std::string& text) {
    screen::setText(label, text);
    screen::setVisible(label, true);
}

}  // namespace

// Fills the defender's name and guild by mode: the player's own in live defence, the single
// battle's name without a guild icon in modes 4 and 11. In mode 18 nothing is touched here.
void DefendState::showDefenderInfo() {
    const int32_t mode = controller_.getGameMode();
    wren::ui::Widget* name = under(overPanel_, "Label_defender_name");
    wren::ui::Widget* icon = under(overPanel_, "Image_defender_guild_icon");
    if (mode == kLiveDefence) {
        std::string me;
        // A missing name leaves the label as it is.
        if (callScriptForString("UserManage.getMeName", me)) showName(name, me);
        // Id 1 counts as having no guild: the icon is hidden and neither flag nor guild name is
        // asked for. showGuildDropMarker makes the same test, so the id is read even when the
        // layout has no icon.
        myGuildId_ = 1;
        callScriptForInt("GuildManage.getMeGuildId", myGuildId_);
        if (!icon) return;
        icon->setVisible(myGuildId_ != 1);
        if (myGuildId_ == 1) return;
        callScriptForInt("GuildManage.getMeGuildFlag", myGuildIcon_);
        loadFrame(icon, TextureController::instance()->getGuildIcon(myGuildIcon_));
        std::string guildName;
        callScriptForString("GuildManage.getMeGuildName", guildName);
        screen::setText(screen::find(icon, "label_guild_name"), guildName);
    } else if (mode == 4 || mode == 11) {
        std::string single;
        if (callScriptForString("BattleSingle.getSingleName", single)) showName(name, single);
        screen::setVisible(icon, false);
    }
}

// Undoes openState in order: first the listeners, so that no callback finds a half-closed screen,
// then the troop table, the marker and the effects, and last the layout. The hold keeps the object
// alive until the base class has finished.
void DefendState::closeState(State_Action action) {
    RefHold hold(this);
    if (BattleCenter* battle = GameWorld::instance().battleCenter()) {
        battle->clearBloodbars();
        if (battle->listener() == this) battle->setListener(nullptr);
    }
    if (controller_.longTouchListener() == this) controller_.setLongTouchListener(nullptr);
    kestrel::Kestrel::removeUserEventListener(this);
    if (AgentRegistry::instance().moatBtnListener() == this) AgentRegistry::instance().setMoatBtnListener(nullptr);
    if (FightResult::instance().listener == this) FightResult::instance().setListener(nullptr);
    if (CameraController* camera = controller_.cameraController()) camera->setListener(nullptr);
    populationUsed_ = 0;
    troopTable_->detach();
    removeDropMarker();
    guildDropping_ = 0;
    callScriptWithBool("TroopMgr.setIsUsedGuildArmy", false);
    // The air ship arrow and the tower effect were built on widgets of this layout, so they have
    // to go before releaseLayout.
    arrowAirShip_.reset();
    moatButtonAnimation_.reset();
    towerControlEffect_.reset();
    // The layout goes first; the close then finds no tree to hide.
    resetPointers();
    releaseLayout();
    BaseAppState::closeState(action);
}

// These are plain pointers into the layout's tree and would dangle once it is released. Nulling
// them also makes the null checks in the other methods hold after a close.
void DefendState::resetPointers() {
    towerCtlButton_ = overPanel_ = troopBar_ = nullptr;
    selectedCell_ = nullptr;
    selectedEntry_ = nullptr;
    panels_.unbind();
}

// ---- ends and exits ------------------------------------------------------------------

void DefendState::onTouchEndWar() {
    removeDropMarker();
    if (XMessageBox* box = XMessageBox::instance()) {
        box->show(2, "", translatedText("TID_SURE_END_WAR"), this, &DefendState::onEndWarConfirmed);
    }
}

// Button 0 is the confirmation; any other answer lets the battle go on. The fight may have ended
// by itself while the box was open, so it is finished only if it is still running.
void DefendState::onEndWarConfirmed(int32_t button) {
    if (button != 0) return;
    BattleCenter* battle = GameWorld::instance().battleCenter();
    if (battle && battle->isFighting()) battle->finishNow();
}

// Leaving is done behind the curtain: show is handed goHomeLoaded, which does the actual change of
// scene.
void DefendState::onTouchSure() {
    FirstGuide* guide = FirstGuide::instance();
    if (guide->isRunning()) guide->hideArrow();
    removeDropMarker();
    panels_.clearCells();
    WaittingState* curtain = WaittingState::instance();
    curtain->notifyLoaded();
    curtain->show(kOverlayBattleEnd, this, WR_CALLFUNC_SELECTOR(DefendState::goHomeLoaded));
}

// Cleans up the routes, leaves the scene and then goes one of two ways. A non-zero previous mode
// from the script returns to the big map, and the reset of the game mode and the home scripts are
// skipped; otherwise HomeState is loaded. The hold is needed because either way may close this
// screen.
void DefendState::goHomeLoaded() {
    RefHold hold(this);
    controller_.routeController().cleanUp();
    controller_.leaveScene();
    int32_t preMode = 0;
    if (callScriptForInt("BigMapMgr.getPreMode", preMode) && preMode != 0) {
        controller_.enterBigMap();
        if (FirstGuide::instance()->isRunning()) FirstGuide::instance()->notifyDefenseReturnHome();
        return;
    }
    controller_.setGameMode(0);
    callScriptFunction("LuaEntry.buildHomeload");
    if (owner()) owner()->translateState("HomeState", !FirstGuide::instance()->isRunning());
    callScriptFunction("TroopMgr.restoreSoliders");
}

// Returns true for the two events it handles and false for others, including those that come when
// no layout is open.
bool DefendState::onUserEvent(kestrel::XEvent* event) {
    if (!event || event->m_type != kestrel::EVT_USER || !root()) return false;
    RefHold hold(this);
    const kestrel::EventUser& user = event->m_data.m_user;
    if (user.m_u0 == USER_EVT_VIDEO_PREPARE_OK) {
        WaittingState::instance()->show(kOverlayReplay, this, WR_CALLFUNC_SELECTOR(DefendState::replayLoaded));
        // Further user events are refused once the replay is being prepared, so a result event
        // cannot open the result panels behind the curtain.
        kestrel::Kestrel::removeUserEventListener(this);
        KeyBackController::instance()->back();
        return true;
    }
    if (user.m_u0 != USER_EVT_BATTLE_SHOW_RESOULT) return false;
    // A value of -1 brings no result to show: the curtain is just told that loading is done and
    // opened.
    if (user.m_u1 == -1) {
        WaittingState* curtain = WaittingState::instance();
        curtain->notifyLoaded();
        curtain->runWeaponAction(WaittingState::kOpening);
        return true;
    }
    // Both buttons are shown for all modes first and hidden again for modes 4 and 11, after the
    // visitor has run.
    screen::setVisible(widget("btn_replay"), true);
    screen::setVisible(widget("btn_share"), true);
    const int32_t mode = controller_.getGameMode();
    if (mode == 4 || mode == 11) {
        BattleDefendVistor::visitSingleResoult(this);
        // Still true although the screen has gone, because the event was handled.
        if (!root()) return true;
        screen::setVisible(widget("btn_replay"), false);
        screen::setVisible(widget("btn_share"), false);
        showResultLists(true);
    } else if (mode == 18) {
        BattleDefendVistor::visitCommonResoult(this);
        if (root()) showResultLists(true);
    } else {
        BattleDefendVistor::visitDefendResoult(this);
        if (root()) showResultLists(false);
    }
    return true;
}

// When the script reports that the replay has started there is nothing more to do. If the call
// fails or reports false, the player is taken home instead: the scene is left, HomeState entered,
// the fight model's repeating timer added and the curtain opened here.
void DefendState::replayLoaded() {
    RefHold hold(this);
    bool replaying = false;
    if (callScriptForBool("MailMgr.replayVideo", replaying) && replaying) return;
    controller_.leaveScene();
    controller_.setGameMode(0);
    callScriptFunction("LuaEntry.buildHomeload");
    callScriptFunction("TroopMgr.restoreSoliders");
    if (owner()) owner()->translateState("HomeState", true);
    if (kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem()) {
        time->addTimer(&FightModel::instance(), kFightLoopMs, true);
    }
    WaittingState* curtain = WaittingState::instance();
    curtain->notifyLoaded();
    curtain->runWeaponAction(WaittingState::kOpening);
}

// ---- tower control -------------------------------------------------------------------

void DefendState::onTouchTowerCtl(wren::Ref* sender) {
    // With tag 2 the control is already selected, so a second touch changes nothing and the
    // tutorial is not notified twice.
    if (!towerCtlButton_ || towerCtlButton_->getTag() != 1) return;
    towerCtlButton_->setTag(2);
    setNormalImage(towerCtlButton_, "btn_selected_defend.png");
    normalWidget(towerCtlButton_);
    controller_.towerControlSelected = true;
    kestrel::Logger::instance()->warn(kTag, "selected");
    // Tower control and dropping troops exclude each other: without this listener a long touch no
    // longer reaches onLongTouch. onTroopTouched sets it again.
    controller_.setLongTouchListener(nullptr);
    if (sender && FirstGuide::instance()->isRunning()) FirstGuide::instance()->notifyTowerControlSelected();
    if (towerControlEffect_) towerControlEffect_->show(true);
    if (wren::ui::Widget* mark = troopTable_->getSelectMark()) mark->setVisible(false);
}

// Restores only the button's tag and look. Hiding the tower effect and turning long touches on
// again is left to onTroopTouched.
void DefendState::deselectTowerControl() {
    if (!towerCtlButton_) return;
    towerCtlButton_->setTag(1);
    setNormalImage(towerCtlButton_, "btn_unselected_defend.png");
    grayWidget(towerCtlButton_);
}

// ---- the defender's drops ------------------------------------------------------------

bool DefendState::onTroopTouched(const TroopEntry* entry, int index, wren::extension::TableViewCell* cell) {
    if (!root()) return false;
    deselectTowerControl();
    troopTable_->setTouchEnabled(true);
    kestrel::Logger::instance()->warn(kTag, "un_____selected");
    controller_.setLongTouchListener(this);
    if (towerControlEffect_) towerControlEffect_->show(false);
    selectedIndex_ = index;
    selectedCell_ = cell;
    selectedEntry_ = entry;
    // onLongTouch takes type and level from this copy and uses the pointer only to see that
    // something is selected, so it does not read through a pointer into the table's entries.
    if (entry) selectedCopy_ = *entry;
    if (entry && isGuildEntry(entry->type)) {
        guildQueue_.clear();
        for (const TroopEntry& unit : troopTable_->guildEntries()) {
            guildQueue_.push_back({unit.type, unit.count, unit.level});
        }
        // Counting from 0 makes the first unit wait one step longer than the later ones, which
        // count from 1; see stepGuildDrop.
        guildDropTick_ = 0;
        // The units of this choice, not added to an earlier choice's.
        guildTotal_ = guildDropped_;
        // With 4 units dropped earlier and entries of 3 and 2 now, the total is 9, and the drop
        // ends when guildDropped_ reaches it. Negative counts add nothing, just as stepGuildDrop
        // skips them.
        for (const ObjectStore& unit : guildQueue_) guildTotal_ += std::max(unit.count, 0);
    }
    if (!FirstGuide::instance()->isRunning()) return false;
    FirstGuide::instance()->notifyDefenseViewReady();
    return true;
}

// Handles a long touch on the field for the selected troop. A guild entry starts one timed drop of
// the whole queue at this point; an ordinary troop is checked against the population and dropped
// one at a time.
void DefendState::onLongTouch(const kestrel::Vector2F& scenePoint, const kestrel::Vector2F&) {
    if (!root()) return;
    RefHold hold(this);
    // The screen point counts up from the window's foot, where the troop bar lies.
    kestrel::Vector2F screenPoint;
    controller_.toScreen(scenePoint, screenPoint);
    // Touches on the troop bar are not drops. With a bar 120 high, a point at y 119 is ignored and
    // one at 120 goes on.
    if (troopBar_ && screenPoint.y < troopBar_->getContentSize().height) return;
    if (!selectedEntry_ || !selectedCell_) return;
    const TroopEntry entry = selectedCopy_;
    if (isGuildEntry(entry.type)) {
        // One touch is enough for the guild, so listening stops. The test below keeps a running
        // drop from being moved to another point.
        controller_.setLongTouchListener(nullptr);
        if (guildDropping_) return;
        guildDropPoint_ = scenePoint;
        guildDropping_ = 1;
        showGuildDropMarker();
        // The table's guild entry is used once for the whole drop; the single units are counted
        // down in guildQueue_.
        troopTable_->useTroop(selectedIndex_, 1, selectedCell_);
        return;
    }
    if (!checkPopulation(entry.type)) {
        controller_.setLongTouchListener(nullptr);
        screen::refusalTip(translatedText("TID_DROP_MAX_DEFEND_SOLIDER"));
        return;
    }
    // checkPopulation also returns true when the troop is used up, having shown its own tip, so
    // the count has to be tested again here.
    if (entry.type == 0 || entry.type == DataKeys::GuildCastle || troopTable_->getCountAt(selectedIndex_) == 0) return;
    // Made at the next fight tick, where a replay of this battle makes it too.
    VideoMgr::instance().queueDrop(GameWorld::instance().race(), entry.type, entry.level, 1, scenePoint);
    troopTable_->useTroop(selectedIndex_, 1, selectedCell_);
}

// False means that the population limit, a missing record or a failed script call forbids the
// drop, and the caller then shows the limit tip. True does not yet allow it: an empty troop also
// gives true, so that the player sees one tip and not two.
bool DefendState::checkPopulation(uint32_t type) {
    const DataCenter* data = GameWorld::instance().dateCenter();
    const IDatabaseObject* record = data ? data->data(type) : nullptr;
    if (!record) return false;
    const int32_t housing = record::toInt(record, DataKeys::HousingSpace, 0);
    if (troopTable_->getCountAt(selectedIndex_) == 0) {
        controller_.setLongTouchListener(nullptr);
        screen::refusalTip(translatedText("TID_YOU_USE_UP_SOLIDER_SPELL"));
        return true;
    }
    int32_t allowance = 0;
    if (!callScriptForInt("BattleDefend.getCanDrpSoldierNum", allowance)) return false;
    // With an allowance of 20 and 15 used, a troop of housing 5 just fits and the label then shows
    // 0 left; one of housing 6 is refused.
    if (allowance < populationUsed_ + housing) return false;
    // The space is charged here, before the caller queues the drop, so this must be called once
    // per unit and not merely to ask.
    populationUsed_ += housing;
    screen::setText(widget("label_population"), screen::format("TID_POPULATION_CAN_PUT", {allowance - populationUsed_}));
    return true;
}

// Called step by step, it sends one guild unit each time the tick has reached kGuildDropEvery.
// Entries are emptied in queue order, since the search starts from the front and ends at the first
// one with units left.
void DefendState::stepGuildDrop() {
    if (guildQueue_.empty()) return;
    if (guildDropTick_ >= kGuildDropEvery) {
        for (ObjectStore& unit : guildQueue_) {
            if (unit.count <= 0) continue;
            --unit.count;
            VideoMgr::instance().queueDrop(GameWorld::instance().race(), unit.id, unit.level, 2, guildDropPoint_);
            // Starting again from 1 counts this step too. If kGuildDropEvery were 3, the first
            // unit would go on the fourth call and the next ones every third call after it.
            guildDropTick_ = 1;
            ++guildDropped_;
            // The last unit ends the drop, and onLongTouch will accept a new guild choice.
            if (guildDropped_ >= guildTotal_) guildDropping_ = 0;
            callScriptWithBool("TroopMgr.setIsUsedGuildArmy", true);
            return;
        }
    }
    ++guildDropTick_;
}

// A marker that already stands is kept. Without a guild the icon number is -1; otherwise it is the
// guild's flag, raised to at least 1.
void DefendState::showGuildDropMarker() {
    if (guildDropMarker_) return;
    guildDropMarker_ = makeDropMarker(myGuildId_ == 1 ? -1 : std::max(myGuildIcon_, 1), guildDropPoint_);
}

// The leading :: picks the free function. Without it the name would find this member, which takes
// no argument.
void DefendState::removeDropMarker() { ::removeDropMarker(guildDropMarker_); }

// ---- the tutorial ----------------------------------------------------------------------

void DefendState::setHudVisible(bool on) {
    if (root()) root()->setVisible(on);
}

// Turns the open tutorial screen into a live defence without entering it anew. The troop table is
// shown but the buttons and the table stay locked until one of the pointAt methods below frees
// them.
void DefendState::startGuidedDefense() {
    if (!root()) return;
    troopTable_->setVisible(true);
    for (const char* name : {"bornMoat", "iceMoat", "TowerCtl"}) {
        if (wren::ui::Widget* button = widget(name)) button->setTouchEnabled(false);
    }
    screen::setVisible(widget("Button_end_war"), false);
    troopTable_->setTouchEnabled(false);
    screen::setVisible(widget("label_population"), false);
    // Back to unselected, so that pointAtTowerControl shows its arrow and onTouchTowerCtl accepts
    // the touch that follows.
    if (towerCtlButton_) towerCtlButton_->setTag(1);
    controller_.towerControlSelected = false;
    if (towerControlEffect_) towerControlEffect_->show(false);
    controller_.setGameMode(kLiveDefence);
    callScriptFunction("FirstGuide.startDefense");
}

void DefendState::pointAtTowerControl() {
    if (!root()) return;
    root()->setVisible(true);
    FirstGuide::instance()->pauseWorld();
    screen::setVisible(screen::child(root(), "Defensing"), false);
    troopTable_->showGuideSoldiers();
    controller_.towerControlSelected = true;
    // A control already selected ignores further touches, so an arrow would wait for a touch that
    // has no effect. In that case the tutorial is told at once that the step is done.
    if (towerCtlButton_ && towerCtlButton_->getTag() != 2) {
        towerCtlButton_->setTouchEnabled(true);
        const wren::Vec2 at = towerCtlButton_->getWorldPosition();
        FirstGuide::instance()->showArrow(
            wren::Vec2(at.x, at.y + towerCtlButton_->getContentSize().height / 2), 0.0f);
    } else if (towerCtlButton_ && FirstGuide::instance()->isRunning()) {
        FirstGuide::instance()->notifyTowerControlSelected();
    }
}

void DefendState::pointAtArmyCell() {
    if (!root()) return;
    if (towerCtlButton_) towerCtlButton_->setEnabled(false);
    screen::setVisible(widget("label_population"), false);
    root()->setVisible(true);
    if (wren::ui::Widget* burn = widget("bornMoat")) burn->setTouchEnabled(true);
    FirstGuide::instance()->pauseWorld();
    screen::setVisible(screen::child(root(), "Defensing"), false);
    troopTable_->setTouchEnabled(true);
    controller_.towerControlSelected = true;
    // The hidden template still has a place in the layout, and the arrow is aimed by it instead of
    // by a live cell. At (30, 10) with a size of 80 by 100 the arrow goes to (110, 60).
    if (wren::ui::Widget* cell = widget("ArmyCellTemp")) {
        const wren::Vec2 at = cell->getWorldPosition();
        const wren::Size size = cell->getContentSize();
        FirstGuide::instance()->showArrow(wren::Vec2(at.x + size.width, at.y + size.height / 2), 0.0f);
    }
}

// Frees the burn button and locks the ice and tower buttons, so that of these three only the one
// the arrow points at answers.
void DefendState::pointAtBurnMoat() {
    if (!root()) return;
    root()->setVisible(true);
    wren::ui::Widget* burn = widget("bornMoat");
    if (burn) burn->setTouchEnabled(true);
    for (const char* name : {"iceMoat", "TowerCtl"}) {
        if (wren::ui::Widget* button = widget(name)) button->setTouchEnabled(false);
    }
    if (burn) {
        const wren::Vec2 at = burn->getWorldPosition();
        FirstGuide::instance()->showArrow(wren::Vec2(at.x, at.y + burn->getContentSize().height / 2), 0.0f);
    }
    // The arrow stays where the screen put it while the air ships move.
    FirstGuide::instance()->setArrowShown(true);
}

void DefendState::setMoatSpellsVisible(bool on) {
    if (!root()) return;
    for (const char* name : {"bornMoat", "borntText", "borntProgress", "iceMoat", "iceText", "freezeProgress",
                             "bg_loading", "bg_loading_ice"}) {
        screen::setVisible(widget(name), on);
    }
    // The freeze bar is emptied on hiding as well as on showing, so it does not come back with an
    // old value.
    if (auto* bar = dynamic_cast<wren::ui::LoadingBar*>(widget("freezeProgress"))) bar->setPercent(0);
}

// Does nothing while the screen is closed, since resetPointers has nulled the button.
void DefendState::setTowerControlTouchEnabled(bool on) {
    if (towerCtlButton_) towerCtlButton_->setTouchEnabled(on);
}
