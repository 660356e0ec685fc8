/*
 * Opens and closes the battle preparation screen, gets an opponent for it and leads from there to
 * the battle or home. openState wires the layout, registers the screen with the route controller,
 * the visitors and the event system, then calls startSearch, which picks the opponent's source by
 * game mode. Results come back through the on... callbacks: onSearchFinish opens the overlay on
 * success and goes home on any other result it accepts. onTouchOk and the message boxes meet in
 * onDeployConfirmed, and both ways of cancelling meet in goHomeLoaded. closeState undoes the
 * registrations, and handlers that can run late check root() or isActive() first.
 */
#include "src/state/battle/EmbattleState.h"

#include <cstdio>

#include "src/app/AppGame.h"
#include "src/data/DataKeys.h"
#include "src/game/controller/GameController.h"
#include "src/script/ScriptCall.h"
#include "src/state/battle/EmbattleEffect.h"
#include "src/state/shell/WaittingState.h"
#include "src/state/shell/XMessageBox.h"
#include "src/ui/ScreenWidgets.h"
#include "src/ui/Tips.h"
#include "src/world/visuals/TextureController.h"
#include "wren/actions/ActionEase.h"
#include "wren/actions/ActionInstant.h"
#include "wren/actions/ActionInterval.h"
#include "wren/actions/PropertyActions.h"
#include "wren/base/Director.h"
#include "wren/ui/ImageView.h"
#include "wren/ui/Layout.h"
#include "wren/ui/LoadingBar.h"
#include "wren/ui/Widget.h"
#include "wren/ui/WidgetLookup.h"

namespace {

using TouchType = wren::ui::Widget::TouchEventType;
using Widget = wren::ui::Widget;

constexpr int32_t kOverlaySearch = 1;
constexpr int32_t kOverlayBattle = 2;
constexpr int32_t kOverlayHome = 5;
// Compared with getGameMode(). startSearch chooses the opponent's source by them, and
// onDeployConfirmed sends no routes to the scripts in campaign and scripted mode.
constexpr int32_t kCampaignMode = 4;
constexpr int32_t kRevengeMode = 9;
constexpr int32_t kScriptedMode = 11;
constexpr int32_t kTownMode = 12;
constexpr int32_t kMessageBoxOkCancel = 2;
constexpr int kTutorialZoom = 7;

// Takes a text id, not the text itself; the translation is looked up here.
void warTip(const char* id, bool flagged) { Tips::instance()->addTips(translatedText(id).c_str(), flagged); }

// Callers pass widget() results unchecked, so a null widget has to stay acceptable here.
void warHide(Widget* w) { screen::setVisible(w, false); }
void warShow(Widget* w) { screen::setVisible(w, true); }

}  // namespace

// The troop strip object lives as long as the state; openState attaches it to the layout and
// closeState detaches it again.
EmbattleState::EmbattleState(AppGame* owner, const char* name, const std::string& layoutFile)
    : BaseAppState(owner, name, layoutFile), troops_(std::make_unique<TroopTableView>()) {
    setUserEventEnabled(true);
}

EmbattleState::~EmbattleState() {
    // With the application going down the engine may already be gone, so it is only called while
    // it still exists.
    if (kestrel::Kestrel::isCreated()) {
        kestrel::Kestrel::removeUserEventListener(this);
        stopGuildTimer();
    }
    // A screen that goes while open (with the application) leaves the route controller
    // and the camera, which outlive it, no listener to call.
    GameController& controller = GameController::instance();
    RouteController& routes = controller.routeController();
    // Another screen may have registered itself in the meantime; only a registration that is still
    // ours is cleared.
    if (routes.routeListener() == this) routes.setRouteListener(nullptr);
    if (CameraController* camera = controller.cameraController()) {
        if (camera->listener() == this) camera->setListener(nullptr);
    }
    clearDrops();
}

// Searches the layout anew on each call. Null means either that no layout is loaded or that it has
// no widget of that name, so results need a check.
Widget* EmbattleState::widget(const char* name) const { return root() ? wren::ui::findWidgetByName(root(), name) : nullptr; }

// The handler runs on the end of a touch only, not on its begin or move. The hold spans the whole
// call because a handler may lead away from this screen while it is still running.
void EmbattleState::attach(const char* name, void (EmbattleState::*handler)()) {
    if (Widget* w = widget(name)) {
        w->addTouchEventListener([this, handler](wren::Ref*, TouchType type) {
            if (type != TouchType::ENDED) return;
            screen::Held hold(this);
            (this->*handler)();
        });
    }
}

// Returns false if the base class refuses to open or if the search has already left the screen.
// Listeners and visitors are registered before the search starts, because its callbacks can arrive
// from inside startSearch.
bool EmbattleState::openState(State_Action action) {
    screen::Held hold(this);
    if (!BaseAppState::openState(action)) return false;
    GameController& controller = GameController::instance();
    attach("Button_Search", &EmbattleState::onTouchSearch);
    // Not wired through attach(), as onTouchCancel needs the sender: a non-null one selects the
    // way home behind the overlay.
    if (Widget* cancel = widget("Button_Cancel")) {
        cancel->addTouchEventListener([this](wren::Ref* sender, TouchType type) {
            if (type != TouchType::ENDED) return;
            screen::Held held(this);
            onTouchCancel(dynamic_cast<Widget*>(sender));
        });
    }
    attach("Button_OK", &EmbattleState::onTouchOk);
    attach("Button_flag_ok", &EmbattleState::onTouchFlowOk);
    attach("Button_flag_cancel", &EmbattleState::onTouchFlowCancel);
    attach("Button_Add_Warteam", &EmbattleState::onTouchAddWarTeam);

    warHide(widget("LvName"));
    for (const char* panel : {"dialog_left", "dialog_right"}) {
        Widget* dialog = widget(panel);
        if (!dialog) continue;
        // The panel and its text box both take the touch, so a tap on either one advances the
        // foreword.
        for (Widget* w : {dialog, screen::find(dialog, "box")}) {
            if (!w) continue;
            w->setTouchEnabled(true);
            w->addTouchEventListener([this](wren::Ref*, TouchType type) {
                if (type != TouchType::ENDED) return;
                screen::Held held(this);
                onTouchDialog();
            });
        }
    }
    warShow(widget("Button_Cancel"));
    warHide(widget("Button_OK"));
    warShow(widget("Button_Search"));

    delayBar_ = widget("Slider_team_bg");
    warHide(delayBar_);
    tips_ = widget("Label_Tips");
    setWidgetText(tips_, "");
    warHide(tips_);
    selectedMark_ = widget("Image_airship_selected");
    warHide(selectedMark_);
    if (Widget* countdown = widget("Image_Countdown")) {
        countdown->setVisible(false);
        countdown->setScale(0.5f);
    }
    // The template stays hidden. It gives the strip its cell width and reload() its model, and the
    // tutorial's position queries measure from it.
    Widget* cellTemplate = widget("ArmyCellTemp");
    troopPanel_ = widget("ArmyStoredTemp");
    warHide(cellTemplate);
    warHide(troopPanel_);
    warHide(widget("CurCellFlag"));
    // Has to come after the button was shown above, or the tutorial would offer a way out.
    if (FirstGuide::instance()->isRunning()) warHide(widget("Button_Cancel"));
    warHide(widget("label_DropSet"));

    if (troopPanel_ && cellTemplate) {
        const wren::Size view = troopPanel_->getContentSize();
        // Cells take the template's width but the full height of the panel.
        troops_->attachTo(troopPanel_, wren::Vec2(0, 0), view,
                          wren::Size(cellTemplate->getContentSize().width, view.height), 10);
    }
    troops_->reload(-1, cellTemplate);
    troops_->setSelectMark(widget("CurCellFlag"));
    // The strip starts closed to touches. kEventSetArmy opens it outside the tutorial; the
    // tutorial does so through setTroopTableTouchEnabled. The inner table is switched separately
    // below.
    troops_->setTouchEnabled(false);
    troops_->setListener(this);
    if (wren::extension::TableView* table = troops_->getTableView()) table->setTouchEnabled(true);

    callScriptWith("TroopMgr.setIsUsedGuildArmy", 1, [](kestrel::ScriptSystem& s) { s.pushBool(false); });
    clearDrops();
    dropSet_ = 0;
    callScriptForInt("TroopMgr.getCurDropSet", dropSet_);
    dropsIdle_ = true;

    flag_ = widget("Button_flag");
    controller.routeController().setRouteListener(this);
    if (flag_) {
        flag_->setVisible(false);
        flag_->setTouchEnabled(false);
    }
    BattleTrophiesVistor::setTownhall();
    kestrel::Kestrel::addUserEventListener(this);

    initWarTeams();
    // The table holds ids only, so the texts are translated afresh at each opening.
    static const std::pair<const char*, const char*> kFixed[] = {
        {"tip", "TID_HARRYABLE_RESOUCE"},        {"faild_tips", "TID_FAILED_LOSE_RING"},
        {"Label_Go_Fighting", "TID_GO_FIGHTING"}, {"Label_Go_Home", "TID_GO_HOME"},
        {"Label_WarTeam1", "TID_FIRST_WAR_TEAM"}, {"Label_WarTeam2", "TID_SECOND_WAR_TEAM"},
        {"Label_WarTeam3", "TID_THIRD_WAR_TEAM"}, {"Label_Search", "TID_BTN_SEARCH_PLAYER"},
    };
    for (const auto& [name, id] : kFixed) setWidgetText(widget(name), translatedText(id));
    // Registers for later changes first, then asks for the present amounts, which fill the
    // player's bars through onUpdateResource.
    ResouceVisitor::setVisitor(this, true);
    ResouceVisitor::visitResouce(this, false);

    startSearch();
    // The scripts may have sent the player home from inside the search.
    if (!isActive()) return false;
    // Comes after the check above, so no glows are made for a screen that has already been left.
    createEffects();
    guildDropped_ = 0;
    droppedCount_ = 0;
    // Own and guild troops count together here, while guildTotal_ starts again from zero.
    troopTotal_ = troops_->ownTroopTotal() + troops_->guildTroopTotal();
    guildTotal_ = 0;
    if (AppGame* app = owner()) {
        // These screens may still be open from before; the active ones are taken off so that they
        // don't stay up during the preparation.
        for (const char* other : {"ChatState", "BattleInfoState", "DefendTimeState"}) {
            BaseAppState* state = app->findState(other);
            if (state && state->isActive()) app->popState(other);
        }
    }
    return true;
}

// Outside callers are cut off first, then the helpers that use the layout's widgets go, then the
// base class closes, and the cached pointers are dropped last.
void EmbattleState::closeState(State_Action action) {
    screen::Held hold(this);
    ResouceVisitor::setVisitor(this, false);
    kestrel::Kestrel::removeUserEventListener(this);
    GameController& controller = GameController::instance();
    if (CameraController* camera = controller.cameraController()) {
        if (camera->listener() == this) camera->setListener(nullptr);
    }
    RouteController& routes = controller.routeController();
    if (routes.routeListener() == this) routes.setRouteListener(nullptr);
    // A route left half drawn must not take the next screen's taps on the scene.
    controller.disableDrawRoute();
    canAddTeam_ = false;
    // The glows were built on the troop table, so they go while it is still attached;
    // troops_->detach() follows below.
    effects_.reset();
    // A closed screen boards nothing more.
    stopGuildTimer();
    callScriptWith("TroopMgr.setIsUsedGuildArmy", 1, [](kestrel::ScriptSystem& s) { s.pushBool(false); });
    troops_->setListener(nullptr);
    troops_->detach();
    teamButtons_.clear();
    delaySliders_.clear();
    clearDrops();
    BaseAppState::closeState(action);
    // The layout can outlive the closing, but these pointers are only valid while open. Null makes
    // later questions such as isFlagButtonVisible answer false.
    flag_ = curTeamButton_ = delayBar_ = troopPanel_ = tips_ = selectedMark_ = nullptr;
}

// ---- the opponent ---------------------------------------------------------------------------

void EmbattleState::startSearch() {
    // Also runs later as the overlay's callback, after Button_Search or kEventGotoSearch, when the
    // layout may be gone.
    if (!root()) return;
    screen::Held hold(this);
    warShow(widget("enemyinfo"));
    const int32_t mode = GameController::instance().getGameMode();
    // If there is a foreword to show, the controls are hidden while it is read. onTouchDialog
    // brings back the cancel button, the tips and the first team button after the last line.
    auto foreword = [this] {
        if (!EmbattleRoreworVisitor::visitForeword(this)) return;
        for (const char* name :
             {"Button_Cancel", "Button_Search", "ArmyStoredTemp", "Label_Tips", "Button_WarTeam1", "Button_Add_Warteam"}) {
            warHide(widget(name));
        }
    };
    switch (mode) {
    // No opponent is searched for here: the script sets up the attack and onSearchFinish(0) is
    // called directly, so the screen opens within this call.
    case kCampaignMode:
    case kScriptedMode:
        warHide(widget("Button_Search"));
        callScriptFunction("BattleSingle.attack");
        BattleTrophiesVistor::visitTrophies(this);
        foreword();
        if (mode == kCampaignMode && FirstGuide::instance()->isRunning()) {
            // Replaces the drop set read from the scripts in openState. By the rule of
            // dropCountFor a set of 1 boards a single unit per touch, whatever its size.
            dropSet_ = 1;
            if (CameraController* camera = GameController::instance().cameraController()) {
                camera->moveTo(true, 0.0f, 0.0f, kTutorialZoom);
            }
            // Locked until the tutorial asks for the button's position or enables it through
            // setWarTeamButtonTouchEnabled.
            if (Widget* team = widget("Button_WarTeam1")) team->setTouchEnabled(false);
            FirstGuide::instance()->notifyEvtAttackSingle();
        }
        onSearchFinish(0);
        // Here the guide is told after the overlay was set to open and whether or not it is
        // running; in the campaign it is told before, and only while running.
        if (mode == kScriptedMode) FirstGuide::instance()->notifyEvtAttackSingle();
        break;
    case kRevengeMode:
        // The opponent is already settled, so neither another search nor its price is offered.
        warHide(widget("Button_Search"));
        warHide(widget("cost_coin"));
        BattleTrophiesVistor::sureRevengeProtocol(this);
        break;
    case kTownMode:
        BattleTrophiesVistor::loadBigMapTownData(this);
        warHide(widget("Button_Search"));
        // Takes back the warShow at the top: this mode shows no opponent panel.
        warHide(widget("enemyinfo"));
        break;
    default: {
        BattleTrophiesVistor::search(this);
        warShow(widget("Button_Search"));
        int32_t cost = 0;
        callScriptWith(
            "Energy.getEveryCost", 1, 1, [](kestrel::ScriptSystem& s) { s.pushInt(1); },
            [&cost](kestrel::ScriptSystem& s) { cost = s.popInt(); });
        setWidgetText(widget("cost_coin"), std::to_string(cost));
        break;
    }
    }
}

// The script decides whether a search may start. If it accepts, the overlay comes up first and
// startSearch runs as its callback.
void EmbattleState::onTouchSearch() {
    bool accepted = false;
    callScriptWith(
        "BattleSearch.trySearch", 1, 1, [](kestrel::ScriptSystem& s) { s.pushBool(false); },
        [&accepted](kestrel::ScriptSystem& s) { accepted = s.popBool(); });
    if (accepted) {
        WaittingState::instance()->show(kOverlaySearch, this, static_cast<wren::SEL_CallFunc>(&EmbattleState::startSearch));
    }
    Widget* head = widget("ImageView_head");
    // Undoes the shift made by onReceiveGuildInfo, so the next opponent starts from the original
    // layout. With a head 80 high, info goes from 500 to 420 there and back to 500 here; the
    // visibility check keeps it from rising when no guild was shown.
    if (head && head->isVisible()) {
        head->setVisible(false);
        if (Widget* info = widget("enemyinfo")) info->setPositionY(info->getPositionY() + head->getContentSize().height);
    }
}

// Negative results are ignored, 0 means the opponent is ready, and anything else explains itself
// and then goes home.
void EmbattleState::onSearchFinish(int32_t result) {
    if (!root() || result < 0) return;
    screen::Held hold(this);
    if (result == 0) {
        WaittingState* overlay = WaittingState::instance();
        overlay->notifyLoaded();
        overlay->runWeaponAction(WaittingState::kOpening);
        if (AppGame* app = owner()) {
            // The screens an attack can be started from are closed only now that there is an
            // opponent; the failure path below leaves them alone.
            for (const char* other : {"BigMapMatchState", "SingleBattleState"}) {
                BaseAppState* state = app->findState(other);
                if (state && state->isActive()) app->closeState(state);
            }
        }
        return;
    }
    switch (result) {
    case 4:
    case 6: warTip("TID_USER_IS_SHILEDING", true); break;
    // No tip for this result; the scripts fetch the town data again instead.
    case 11: callScriptFunction("BigMapProtocol.getTownsInfo"); break;
    case 8:
        warTip("TID_USER_LOW_ENERGY", true);
        callScriptWithInt("Energy.message", 1);
        break;
    default: warTip("TID_PROMPT_SEARCH_SORRY", true); break;
    }
    onTouchCancel(nullptr);
}

void EmbattleState::onOpponentInfo(int32_t, int32_t, int32_t, double, const char* name) {
    setWidgetText(widget("enemy_name"), name ? name : "");
}

void EmbattleState::onReceiveGuildInfo(const char* name, int32_t icon) {
    Widget* head = widget("ImageView_head");
    if (!head) return;
    // If the icon has no frame the previous picture stays, but the head is still shown.
    if (auto* image = dynamic_cast<wren::ui::ImageView*>(head)) {
        const std::string frame = TextureController::instance()->getGuildIcon(icon);
        if (!frame.empty()) image->loadTexture(frame, Widget::TextureResType::PLIST);
    }
    head->setVisible(true);
    setWidgetText(screen::find(head, "guild_name"), name ? name : "");
    // Moves the opponent panel down by the head's height to make room; onTouchSearch reverses it.
    if (Widget* info = widget("enemyinfo")) info->setPositionY(info->getPositionY() - head->getContentSize().height);
}

void EmbattleState::onTrophiesResouce(uint32_t type, int32_t amount) {
    Widget* info = widget("enemyinfo");
    if (!info) return;
    // Only these two resources have a label; other types are dropped silently.
    const char* name = type == DataKeys::magicspring ? "enemy_magicspring" : type == DataKeys::crystal ? "enemy_crystal" : nullptr;
    if (name) setWidgetText(screen::find(info, name), std::to_string(amount));
}

void EmbattleState::onTrophiesRing(int32_t win, int32_t lose) {
    Widget* info = widget("enemyinfo");
    if (!info) return;
    setWidgetText(screen::find(info, "win"), std::to_string(win));
    setWidgetText(screen::find(info, "faild"), std::to_string(lose));
}

// Slides a panel in from its side. With a window 1000 wide, a panel 300 wide and "pos" at x 20,
// the left one runs from -1000 to -20 and the right one from 1700 to 680. The text box scales up
// alongside.
void EmbattleState::onReceiveDialog(const char* image, uint32_t textId, bool left, float delay) {
    Widget* panel = widget(left ? "dialog_left" : "dialog_right");
    if (!panel) return;
    panel->setVisible(true);
    if (auto* picture = dynamic_cast<wren::ui::ImageView*>(panel); picture && image && *image) {
        picture->loadTexture(image, Widget::TextureResType::PLIST);
    }
    Widget* box = screen::child(panel, "box");
    setWidgetText(screen::child(box, "say"), kestrel::Kestrel::text(textId));
    Widget* pos = screen::child(panel, "pos");
    const float window = wren::Director::getInstance()->getWinSize().width;
    const float width = panel->getContentSize().width;
    const float posX = pos ? pos->getPositionX() : 0.0f;
    wren::Vec2 target;
    if (left) {
        panel->setPositionX(-window);
        target = wren::Vec2(-posX, panel->getPositionY());
    } else {
        panel->setPositionX(2.0f * window - width);
        target = wren::Vec2(window - width - posX, panel->getPositionY());
    }
    const bool delayed = delay > 0.01f;
    // A new line can arrive while the last one is still sliding; two moves at once would pull the
    // panel to different targets.
    panel->stopAllActions();
    wren::FiniteTimeAction* move = wren::EaseExponentialOut::create(wren::MoveTo::create(kForewordSeconds, target));
    panel->runAction(delayed ? static_cast<wren::Action*>(wren::Sequence::create(wren::DelayTime::create(delay), move, nullptr))
                             : move);
    if (box) {
        box->stopAllActions();
        box->setScale(0.1f);
        // The easing wraps the wait and the growth together, 1.6 s in all. On the exponential
        // curve 1 - 2^(-10t) half the sequence has passed at t = 0.1, so the box starts to grow
        // after about 0.16 s, not 0.8 s.
        wren::FiniteTimeAction* grow = wren::EaseExponentialOut::create(wren::Sequence::create(
            wren::DelayTime::create(kForewordSeconds), wren::ScaleTo::create(kForewordSeconds, 1.0f), nullptr));
        box->runAction(delayed ? static_cast<wren::Action*>(wren::Sequence::create(wren::DelayTime::create(delay), grow, nullptr))
                               : grow);
    }
}

void EmbattleState::onTouchDialog() {
    // Both sides are cleared first, since the next line may come from either. Once visitForeword
    // has no more lines, the controls return.
    warHide(widget("dialog_left"));
    warHide(widget("dialog_right"));
    if (EmbattleRoreworVisitor::visitForeword(this)) return;
    warShow(widget("Button_Cancel"));
    warShow(widget("Label_Tips"));
    warShow(widget("Button_WarTeam1"));
}

// ---- leaving ----------------------------------------------------------------------------------

void EmbattleState::onTouchCancel(Widget* sender) {
    screen::Held hold(this);
    // Stopped first, so that no guild unit boards while the screen is being left.
    stopGuildTimer();
    WaittingState* overlay = WaittingState::instance();
    // With a sender the overlay comes up and goHomeLoaded runs as its callback. Without one, as
    // after a failed search, the scene changes at once and the overlay is opened afterwards.
    if (sender) {
        GameController& controller = GameController::instance();
        controller.touchEnabled = true;
        controller.moveEnabled = true;
        overlay->notifyLoaded();
        overlay->show(kOverlayHome, this, static_cast<wren::SEL_CallFunc>(&EmbattleState::goHomeLoaded));
        return;
    }
    goHomeLoaded();
    overlay->notifyLoaded();
    overlay->runWeaponAction(WaittingState::kOpening);
}

// The route and the scene are cleared whichever way is taken. A non-zero previous mode leads back
// to the big map with the game mode untouched; otherwise the mode is reset, and the home and the
// soldiers are restored before HomeState takes over.
void EmbattleState::goHomeLoaded() {
    GameController& controller = GameController::instance();
    controller.routeController().cleanUp();
    controller.leaveScene();
    int32_t previous = 0;
    callScriptForInt("BigMapMgr.getPreMode", previous);
    if (previous != 0) {
        controller.enterBigMap();
        return;
    }
    controller.setGameMode(0);
    callScriptFunction("LuaEntry.buildHomeload");
    callScriptFunction("TroopMgr.restoreSoliders");
    if (AppGame* app = owner()) app->translateState("HomeState", true);
}

// ---- deploying --------------------------------------------------------------------------------

void EmbattleState::onTouchOk() {
    if (preparedCount_ == 0) {
        warTip("TID_NO_PREPARE_AIRSHIP", true);
        return;
    }
    GameController::instance().moveEnabled = true;
    // Only a team the player added and left unconfirmed stays behind: the ships never
    // added are no team of the attack.
    const int32_t behind = addedCount_ - preparedCount_;
    // With 2 teams added and 1 prepared, behind is 1 and the player is asked; with 2 of 2 the
    // attack goes ahead without a question.
    if (behind <= 0) {
        onDeployConfirmed(XMessageBox::kResultOk);
        return;
    }
    if (XMessageBox* box = XMessageBox::instance()) {
        box->show(kMessageBoxOkCancel, translatedText("TID_WAINING"), screen::format("TID_GIVEUP_AIRSHIP", {behind}),
                  this, &EmbattleState::onDeployConfirmed);
    }
}

void EmbattleState::showAllTroopsBox() {
    if (XMessageBox* box = XMessageBox::instance()) {
        // Counts from all entries of teamButtons_, unlike onTouchOk, which counts added teams
        // only: with 3 entries and 1 prepared it reports 2.
        const int32_t left = static_cast<int32_t>(teamButtons_.size()) - preparedCount_;
        box->show(kMessageBoxOkCancel, translatedText("TID_WAINING"), screen::format("TID_CHOOSE_WAR", {left}), this,
                  &EmbattleState::onDeployConfirmed);
    }
}

void EmbattleState::onDeployConfirmed(int32_t button) {
    // Any other answer changes nothing, so the player stays on the preparation screen.
    if (button != XMessageBox::kResultOk || !root()) return;
    screen::Held hold(this);
    warHide(widget("Button_OK"));
    warHide(widget("Button_Cancel"));
    const int32_t mode = GameController::instance().getGameMode();
    FirstGuide* guide = FirstGuide::instance();
    // Outside campaign and scripted mode the drawn routes go to the scripts, and the overlay
    // appears only for battle mode 1. In those two modes nothing is sent, and the overlay is left
    // out while the guide runs in a mode other than 2.
    if (mode != kCampaignMode && mode != kScriptedMode) {
        RouteController* routes = &GameController::instance().routeController();
        callScriptWithObject("BattleEmbattle.sendDeployed", "RouteController", routes);
        int32_t battleMode = 0;
        callScriptForInt("BattleSearch.getBattleMode", battleMode);
        if (battleMode == 1) WaittingState::instance()->show(kOverlayBattle);
    } else if (!guide->isRunning() || guide->getGuideMode() == 2) {
        WaittingState::instance()->show(kOverlayBattle);
    }
    guide->notifyBattleStarting();
}

// ---- resources --------------------------------------------------------------------------------

void EmbattleState::onUpdateResource(uint32_t type, uint32_t current, uint32_t max) {
    const char* kind = type == DataKeys::crystal ? "crystal" : type == DataKeys::magicspring ? "magicspring" : nullptr;
    if (!kind) return;
    // The widget names are built from the kind: "crystal" gives bg_me_crystal, me_crystal,
    // LoadingBar_me_crystal and maxCapacity_crystal. Renaming one in the layout breaks the link
    // without an error.
    const std::string k(kind);
    Widget* panel = screen::find(widget("playerinfo"), ("bg_me_" + k).c_str());
    if (!panel) return;
    setWidgetText(screen::find(panel, ("me_" + k).c_str()), std::to_string(current));
    if (auto* bar = dynamic_cast<wren::ui::LoadingBar*>(screen::find(panel, ("LoadingBar_me_" + k).c_str()))) {
        // 250 of 1000 gives 25; a capacity of zero shows an empty bar instead of dividing by it.
        bar->setPercent(max ? static_cast<float>(current) * 100.0f / static_cast<float>(max) : 0.0f);
    }
    setWidgetText(screen::find(panel, ("maxCapacity_" + k).c_str()),
                  screen::format("TID_MAX_STORE_FMT", {max}));
}

// ---- events -----------------------------------------------------------------------------------

bool EmbattleState::onUserEvent(kestrel::XEvent* event) {
    if (!event || event->m_type != kestrel::EVT_USER || !root()) return false;
    screen::Held hold(this);
    switch (event->m_data.m_user.m_u0) {
    case kEventGotoSearch:
        WaittingState::instance()->show(kOverlaySearch, this, static_cast<wren::SEL_CallFunc>(&EmbattleState::startSearch));
        return false;
    case kEventSetArmy:
        // Drawing ends before the strip opens, so a touch meant for a troop cell doesn't extend
        // the route. During the tutorial the guide opens the strip itself.
        GameController::instance().stopDrawRoute();
        if (!FirstGuide::instance()->isRunning()) troops_->setTouchEnabled(true);
        return true;
    case kEventDeployed: {
        Widget* cancel = widget("Button_Cancel");
        // onDeployConfirmed hid this button. Passing it as the sender takes the way home behind
        // the overlay.
        warShow(cancel);
        onTouchCancel(cancel);
        return true;
    }
    default: return false;
    }
}

// ---- the tutorial's questions ------------------------------------------------------------------

wren::Vec2 EmbattleState::topCentre(Widget* w, float widths) const {
    // widths counts in widget widths from the left edge: for a cell 100 wide and 120 high, 0.5
    // gives the local point (50, 120) and 1.5 gives (150, 120), one cell further right.
    if (!w) return wren::Vec2::ZERO;
    const wren::Size size = w->getContentSize();
    return w->convertToWorldSpace(wren::Vec2(size.width * widths, size.height));
}

// The tutorial may ask after the screen closed (its layout is kept for the next
// opening): it gets the zero point or nothing, and no widget is switched.
wren::Vec2 EmbattleState::getArmyCellPosition() {
    if (!isActive() || !root()) return wren::Vec2::ZERO;
    // With nothing left in the first cell the tutorial is pointed at the second.
    if (troops_->getCountAt(0) < 1) return getSecondArmyCellPosition();
    return topCentre(widget("ArmyCellTemp"), 0.5f);
}

wren::Vec2 EmbattleState::getSecondArmyCellPosition() {
    return isActive() ? topCentre(widget("ArmyCellTemp"), 1.5f) : wren::Vec2::ZERO;
}

wren::Vec2 EmbattleState::getWarTeamButtonPosition() {
    if (!isActive()) return wren::Vec2::ZERO;
    Widget* team = widget("Button_WarTeam1");
    // Asking for the position also unlocks the button that startSearch locked for the tutorial, so
    // this call is more than a query.
    if (team && !team->isTouchEnabled()) team->setTouchEnabled(true);
    return topCentre(team, 0.5f);
}

Widget* EmbattleState::getFlagOkButton() { return isActive() ? widget("Button_flag_ok") : nullptr; }

wren::Vec2 EmbattleState::getOkButtonPosition() {
    return isActive() ? topCentre(widget("Button_OK"), 0.5f) : wren::Vec2::ZERO;
}

void EmbattleState::setTroopTableTouchEnabled(bool on) {
    if (isActive() && root()) troops_->setTouchEnabled(on);
}

void EmbattleState::setWarTeamButtonTouchEnabled(bool on) {
    if (!isActive()) return;
    if (Widget* team = widget("Button_WarTeam1")) team->setTouchEnabled(on);
}

bool EmbattleState::isFlagButtonVisible() { return isActive() && root() && flag_ && flag_->isVisible(); }
