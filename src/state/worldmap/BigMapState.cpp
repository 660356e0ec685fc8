// The world map: entering and leaving, its buttons and the battle gate, user events,
// the town panels and the dialog's place, and the HUD with the energy line.
#include "src/state/worldmap/BigMapState.h"

#include <cmath>
#include <cstdio>

#include "Kestrel/src/scene/ISceneManager.h"
#include "Kestrel/src/scene/Node2D.h"
#include "src/app/AppGame.h"
#include "src/app/GameClient.h"
#include "src/data/DataKeys.h"
#include "src/fight/BattleCenter.h"
#include "src/game/controller/operations/BuildingOperateSet.h"
#include "src/game/controller/operations/OperationCodes.h"
#include "src/script/ScriptCall.h"
#include "src/state/battle/BattleInfoState.h"
#include "src/state/player/LookPlayerState.h"
#include "src/state/player/PlayerInfoState.h"
#include "src/state/shell/WaittingState.h"
#include "src/state/shell/XMessageBox.h"
#include "src/state/shop/ShopState.h"
#include "src/state/tutorial/FirstGuide.h"
#include "src/state/worldmap/EnergyButtonEffect.h"
#include "src/ui/CheckedFormat.h"
#include "src/ui/FormatHelpers.h"
#include "src/ui/RefHold.h"
#include "src/ui/ScreenWidgets.h"
#include "src/ui/actions/XGrowAction.h"
#include "src/world/GameWorld.h"
#include "src/world/visuals/TextureController.h"
#include "wren/actions/ActionInstant.h"
#include "wren/actions/ActionInterval.h"
#include "wren/actions/PropertyActions.h"
#include "wren/base/Director.h"
#include "wren/platform/GLView.h"
#include "wren/ui/Button.h"
#include "wren/ui/ImageView.h"
#include "wren/ui/Layout.h"
#include "wren/ui/LoadingBar.h"
#include "wren/ui/WidgetLookup.h"

namespace {

// The buttons whose touch end runs `onButton` with their name.
const char* const kMapButtons[] = {"Button_addGems", "BtnEnter", "Attack",  "Change",    "Watch",
                                   "mailButton",     "BtnOnLine", "BtnOnSingle", "Unlock", "vipbtn",
                                   "btn_Enery",      "playerHead", "me_crystal", "me_magicspring"};
// The three popups that openState brings up beside the map and that closePopups takes down before
// an attack or a visit. openState spells the same names as literals, so a renamed or added popup
// has to change in both places.
const char* const kSidePopups[] = {"DefendTimeState", "ChatState", "BattleInfoState"};

wren::Size windowSize() { return wren::Director::getInstance()->getWinSize(); }

}  // namespace

BigMapState::BigMapState(AppGame* owner, const char* name, const std::string& layoutFile)
    : BaseAppState(owner, name, layoutFile),
      gameController_(GameController::instance()),
      energyEffect_(EnergyButtonEffect::instance()) {
    setUserEventEnabled(true);
    // Every key with its type: the scripts' table fills only these, each with a fitting kind.
    for (const char* key : {"aid", "id", "tp", "pid", "ouid", "olv", "con", "cid", "ms", "sat", "oulv"}) {
        clickedTown_[key].setInt(0);
    }
    clickedTown_["onm"].setString("");
    for (const char* key : {"lct", "ldt", "lcot"}) clickedTown_[key].setDouble(1.0);
}

BigMapState::~BigMapState() {
    // The application's shutdown lets the screens go without leaving them: the home
    // controller must not keep calling this one.
    if (gameController_.listener() == this) gameController_.setListener(nullptr);
    // closeState has already unregistered a screen that was left normally; this covers one
    // destroyed while still open. At shutdown the engine object may be gone before the screens
    // are, hence the check first.
    if (kestrel::Kestrel::isCreated()) kestrel::Kestrel::removeUserEventListener(this);
}

// The cast gives null both when no screen is registered under the name and when the one registered
// has another type.
BigMapState* BigMapState::find() { return dynamic_cast<BigMapState*>(AppGame::instance()->findState("BigMapState")); }

// Null as long as the layout is not loaded, so lookups made while the screen is closed find
// nothing instead of touching a missing tree.
wren::ui::Widget* BigMapState::widget(const char* name) const {
    return root() ? wren::ui::findWidgetByName(root(), name) : nullptr;
}

// Searches inside the dialog once tipDialog_ is set and falls back to the entire screen before
// that. A name missing from the dialog gives null; it is not looked up again outside it.
wren::ui::Widget* BigMapState::dialogWidget(const char* name) const {
    return tipDialog_ ? wren::ui::findWidgetByName(tipDialog_, name) : widget(name);
}

// ---- entering and leaving ------------------------------------------------------------

bool BigMapState::openState(State_Action action) {
    // The entry calls the scripts, which may switch the screen away meanwhile.
    RefHold hold(this);
    // Everything below works on root(), so a refused opening has to end here, before listeners and
    // visitors are registered.
    if (!BaseAppState::openState(action)) return false;
    FirstGuide* guide = FirstGuide::instance();
    // The way home starts transparent and deaf to touches. onEnterInitEnd fades it in and turns
    // its touch on, so the player cannot leave before the entry is finished.
    if (wren::ui::Widget* back = widget("BtnBackTown")) {
        back->setTouchEnabled(false);
        back->setOpacity(0);
    }
    gameController_.operationBar().addToWidget(root());
    // From here the controller's placement callbacks come to this screen. closeState and the
    // destructor give the place up only if it is still held by this screen, so a listener set
    // later by another screen is not cleared.
    gameController_.setListener(this);
    resTownProduction_ = resTownHoarded_ = resTownBonus_ = 0;
    if (wren::ui::Widget* black = widget("bg_black")) black->setLocalZOrder(-10);
    if (wren::ui::Widget* add = widget("add")) {
        add->setLocalZOrder(10086);
        add->setTouchEnabled(true);
        add->addTouchEventListener([this](wren::Ref*, TouchType type) {
            if (type == TouchType::ENDED) openShop(kShopRings);
        });
    }
    wireButtons();
    preparePlacementWindow();
    screen::setVisible(widget("Button_DailyTask"), false);
    screen::setVisible(widget("DefendTableView"), false);
    if (wren::ui::Widget* head = screen::child(widget("playerInfo"), "playerHead")) head->setTouchEnabled(true);
    if (wren::ui::Widget* energy = widget("btn_Enery")) {
        energyEffect_.attach(energy);
        energyEffect_.play(true);
    }
    resourceInfoPanel_ = widget("ResoureInfoPanl");
    root()->setLocalZOrder(0);
    // Has to be set before the dialogWidget calls below: while it is null they search the entire
    // screen and could return a widget of the same name from outside the dialog.
    tipDialog_ = widget("TipDialog");
    screen::setVisible(tipDialog_, false);
    // Taken while the panel still stands where the layout put it. setClickPosition moves the panel
    // near the screen's edges, and restoreTipPanel needs this point to bring it back.
    if (wren::ui::Widget* panel = dialogWidget("panel")) tipPanelHome_ = panel->getPosition();
    for (const char* frame : {"BgDialog", "BgDialog1"}) {
        if (wren::ui::Widget* black = screen::child(widget(frame), "black")) {
            black->setTouchEnabled(false);
            black->setEnabled(false);
        }
    }
    screen::setVisible(widget("track_info"), false);
    enterButton_ = dialogWidget("BtnEnter");
    attackButton_ = dialogWidget("Attack");
    changeButton_ = dialogWidget("Change");
    watchButton_ = dialogWidget("Watch");
    unlockButton_ = dialogWidget("Unlock");
    // The template itself is hidden; its size is kept for the cells of the tower table.
    towerCellTemplate_ = root()->getChildWidgetByName("templeteReadyItem");
    if (towerCellTemplate_) {
        towerCellTemplate_->setVisible(false);
        towerCellSize_ = towerCellTemplate_->getContentSize();
    }
    screen::setVisible(widget("bg_new_mail"), false);
    kestrel::Kestrel::addUserEventListener(this);
    // Must run before the first resource report: countTo reads a negative tag as "no number shown
    // yet" and would otherwise count up from whatever tag the layout left.
    initCounterTags();
    // The scripts receive this object itself and keep it as their visitor, so their reports can
    // still arrive after the screen has closed. The callbacks therefore test root() or a cached
    // pointer before they draw.
    callScriptWithObject("BigMapMgr.setVisitor", "BigMapState", this);
    callScriptFunction("MailMgr.getNewMailNum");
    // The side popups stay away while the guide is running. One that is already active is not
    // opened a second time; for the battle list its content is refreshed instead.
    if (!guide->isRunning() && owner()) {
        const auto active = [this](const char* state) {
            const BaseAppState* s = owner()->findState(state);
            return s && s->isActive();
        };
        if (!active("ChatState")) openPopup("ChatState", STATE_ACTION_NONE);
        if (active("BattleInfoState")) {
            callScriptFunction("Trophies.refreshList");
        } else {
            openPopup("BattleInfoState", STATE_ACTION_NONE);
        }
        if (!active("DefendTimeState")) openPopup("DefendTimeState", STATE_ACTION_NONE);
    }
    // The scripts and popups called above may have led to another screen. Going on would register
    // the visitor and mark the battle as deployed for a map that has already been left.
    if (!isActive()) return false;
    refreshPlayerInfo();
    // Registered before the pass over the resources, with the counter tags already prepared, so
    // the first amounts are written at once instead of being counted up.
    ResouceVisitor::setVisitor(this, true);
    ResouceVisitor::visitResouce(this, false);
    if (BattleCenter* battle = GameWorld::instance().battleCenter()) battle->setDeployedState(true);
    refreshTexts();
    refreshEnergy();
    callScriptWithInt("BigMapMgr.setPreMode", kMapMode);
    const wren::Size window = windowSize();
    // The 2 is the number of arguments and must match the pushes in the lambda: width first, then
    // height.
    callScriptWith("BigMapActionManager.setScreenSize", 2, [&](kestrel::ScriptSystem& s) {
        s.pushFloat(window.width);
        s.pushFloat(window.height);
    });
    // The calls since the last check went to scripts as well, so the result is asked for again
    // rather than assumed.
    return isActive();
}

// Undoes openState. The pending placement is cancelled first, while this screen is still the
// controller's listener; the registrations go next, and the base class closes the layout last
// because the steps before it may still need the widgets.
void BigMapState::closeState(State_Action action) {
    RefHold hold(this);
    gameController_.doOperation(OP_TRY_BUILDING_CANCEL, 0, nullptr);
    if (BattleCenter* battle = GameWorld::instance().battleCenter()) battle->setDeployedState(false);
    kestrel::Kestrel::removeUserEventListener(this);
    ResouceVisitor::setVisitor(this, false);
    if (gameController_.listener() == this) gameController_.setListener(nullptr);
    callScriptFunction("BigMapMgr.removeBigMapNode");
    BaseAppState::closeState(action);
    // The cached pointers are dropped only if the layout is really gone. When the base class keeps
    // root(), they still point at living widgets.
    if (!root()) resetPointers();
}

// These are plain pointers into the layout and own nothing. A newly cached widget has to be added
// here, or it dangles after the layout is released and passes the null tests the callbacks rely
// on.
void BigMapState::resetPointers() {
    towerCellTemplate_ = tipDialog_ = trackPanel_ = resourceInfoPanel_ = placeWindow_ = nullptr;
    enterButton_ = attackButton_ = changeButton_ = watchButton_ = unlockButton_ = nullptr;
    towerEntries_.clear();
}

void BigMapState::onEnterInitEnd() {
    if (!root()) return;
    // The scripts called here may close the screen.
    RefHold hold(this);
    callScriptFunction("BigMapMgr.visiterResoureInfo");
    // Tested a second time because the script call above can close the screen.
    if (!root()) return;
    if (wren::ui::Widget* back = widget("BtnBackTown")) {
        // Ends a fade still running from an earlier entry, so that two of them do not work on the
        // opacity together.
        back->stopAllActions();
        // The callback captures nothing and works on the node it is handed, so it does not depend
        // on this screen. The guide is asked when the fade ends, not when it starts: a guide begun
        // in between still keeps the button locked.
        back->runAction(wren::Sequence::create(
            wren::FadeIn::create(kBackFadeSeconds), wren::CallFuncN::create([](wren::Node* node) {
                if (!FirstGuide::instance()->isRunning()) static_cast<wren::ui::Widget*>(node)->setTouchEnabled(true);
            }),
            nullptr));
    }
    if (FirstGuide::instance()->isRunning()) lockForGuide();
}

// The scripts hear of the departure before the transition starts, and the guide steps on last,
// when the home screen has already been requested.
void BigMapState::goHomeState() {
    if (!root()) return;
    RefHold hold(this);
    callScriptFunction("BigMapMgr.onReceiveGoHome");
    if (owner()) owner()->translateState("HomeState", false);
    FirstGuide::instance()->nextStepIfRunning();
}

// ---- buttons ----------------------------------------------------------------------------

void BigMapState::wireButtons() {
    // One listener per name, with the name copied into the lambda. Buttons that the layout does
    // not have are skipped, so a name in the table without a widget does no harm.
    for (const char* name : kMapButtons) {
        wren::ui::Widget* button = widget(name);
        if (!button) continue;
        const std::string key = name;
        button->addTouchEventListener([this, key](wren::Ref*, TouchType type) {
            if (type == TouchType::ENDED) onButton(key);
        });
    }
    if (wren::ui::Widget* back = widget("BtnBackTown")) {
        back->addTouchEventListener([this](wren::Ref*, TouchType type) {
            if (type == TouchType::ENDED) onBackTown();
        });
    }
    if (wren::ui::Widget* table = widget("DefendTableView")) {
        table->addTouchEventListener([this](wren::Ref*, TouchType type) {
            if (type == TouchType::ENDED) onTowerTableTouched();
        });
    }
}

// Does not leave directly: it posts user event 60, which returns through onUserEvent and ends in
// goHomeState. Touch goes off first, so a second tap cannot post the event again.
void BigMapState::onBackTown() {
    if (wren::ui::Widget* back = widget("BtnBackTown")) back->setTouchEnabled(false);
    GameClient::instance().postUserEvent(60, 0, 0, 0);
}

// True when there is no battle centre or it is not waiting for a defence. Otherwise it shows the
// refusal itself, so callers just return.
bool BigMapState::defenceAllows() {
    BattleCenter* battle = GameWorld::instance().battleCenter();
    if (!battle || !battle->isWaitDefense()) return true;
    screen::refusalTip(translatedText("TID_FIGHT"));
    return false;
}

// Asks in order for the defence, the right to attack and the troops, and stops at the first
// refusal. The two script answers weigh differently: canAttack refuses only on an explicit false,
// while the troop check has to be answered with true, so a call that fails refuses there.
bool BigMapState::battleGate() {
    if (!defenceAllows()) return false;
    bool canAttack = true;
    if (callScriptForBool("Trophies.canAttack", canAttack) && !canAttack) return false;
    bool troops = false;
    return callScriptForBool("BattleSearch.searchTroopCheck", troops) && troops;
}

void BigMapState::onButton(const std::string& name) {
    // A button may close the screen (the scripts switch it away): it is held for the call.
    RefHold hold(this);
    FirstGuide* guide = FirstGuide::instance();
    if (name == "Button_addGems") {
        openShop(kShopGems);
    } else if (name == "me_crystal" || name == "me_magicspring") {
        openShop(kShopResources);
    } else if (name == "playerHead") {
        openPopup("PlayerInfoState", STATE_ACTION_SLIDE_IN);
    } else if (name == "vipbtn") {
        PlayerInfoState::openVipView();
    } else if (name == "mailButton") {
        onSceneTouchBegan();
        openPopup("MailState", STATE_ACTION_SLIDE_IN);
    } else if (name == "btn_Enery") {
        // The answer comes back to onEnergyAnswered, which opens PowState on OK and does nothing
        // for other results.
        if (XMessageBox* box = XMessageBox::instance()) {
            box->show(kEnergyBoxKind, translatedText("TID_IMPERIAL_BANQUET"), "", this, &BigMapState::onEnergyAnswered);
        }
    } else if (name == "BtnOnLine" || name == "BtnOnSingle") {
        // The search and the campaign open over the map: a town's dialog left open
        // would stand under them, about a town the player has turned from.
        const bool single = name == "BtnOnSingle";
        if (single && guide->isRunning()) guide->hideArrow();
        if (!battleGate()) return;
        hideTipDialog(false);
        openPopup(single ? "SingleBattleState" : "BigMapMatchState", STATE_ACTION_NONE);
    } else if (name == "BtnEnter") {
        // Entering a town is no attack, so only the defence is asked for, not the full battleGate.
        if (!defenceAllows()) return;
        WaittingState::instance()->show(kOverlayOwnTown);
        hideTipDialog(false);
        callScriptFunction("BigMapMgr.loadTownMapData");
    } else if (name == "Attack") {
        if (battleGate()) startAttack();
    } else if (name == "Change") {
        if (!defenceAllows()) return;
        // The price label doubles as the state: if it is visible, the next opponent has to be paid
        // for, and that is what the scripts are told.
        wren::ui::Widget* cost = screen::child(changeButton_, "cast");
        const bool paid = cost && cost->isVisible();
        hideTipDialog(false);
        callScriptWith("BigMapMgr.changeEnemy", 1, [paid](kestrel::ScriptSystem& s) { s.pushBool(paid); });
    } else if (name == "Watch") {
        // Watching asks neither the defence nor the battle gate. The town's data is requested and
        // the mode set before the visit opens with the ids of the clicked town.
        hideTipDialog(false);
        callScriptFunction("BigMapMgr.loadTownMapData");
        GameClient::instance().setGameMode(kWatchMode);
        closePopups();
        pushVisitPlayer::open(townInt("ouid"), true, townInt("aid"), townInt("pid"));
    } else if (name == "Unlock") {
        if (guide->isRunning()) {
            guide->hideArrow();
            gameController_.touchEnabled = false;
        }
        if (!defenceAllows()) return;
        hideTipDialog(false);
        // The script returns one integer that is not needed here. It is popped all the same, so
        // that it does not stay on the script stack.
        callScriptWith("BigMapMgr.unLockArea", 0, 1, [](kestrel::ScriptSystem&) {},
                       [](kestrel::ScriptSystem& s) { s.popInt(); });
    }
}

// The checks that can refuse for lack of troops or energy come first, while the dialog is still
// open, so after a refusal the player stands where they were. Only then are the dialog and the
// side popups closed, the town's data loaded and the battle overlay shown, which goes on to
// openTownAttack.
void BigMapState::startAttack() {
    RefHold hold(this);
    FirstGuide* guide = FirstGuide::instance();
    if (guide->isRunning()) {
        guide->hideArrow();
        guide->hideDialog();
    }
    bool ok = true;
    // A call that fails lets the attack pass here and only an explicit false stops it. The Attack
    // button has already been through battleGate, which demands a true answer.
    if (callScriptForBool("BattleSearch.searchTroopCheck", ok) && !ok) return;
    ok = true;
    // One argument and one result. The argument 2 is the same that showEnergyCost passes when it
    // asks for the price, so the check and the price shown belong together; change them together.
    if (callScriptWith("Energy.message", 1, 1, [](kestrel::ScriptSystem& s) { s.pushInt(2); },
                       [&](kestrel::ScriptSystem& s) { ok = s.popBool(); }) &&
        !ok) {
        return;
    }
    hideTipDialog(false);
    closePopups();
    ok = true;
    if (callScriptForBool("BigMapMgr.loadTownMapData", ok) && !ok) return;
    WaittingState::instance()->show(kOverlayBattle, this, static_cast<wren::SEL_CallFunc>(&BigMapState::openTownAttack));
}

// Behind the curtain, as for a search's opponent: the town's base loaded, then the
// preparation opened in the town's mode (loading the base enters the home's mode),
// which loads the town's opponent and spends the attack's energy.
void BigMapState::openTownAttack() {
    RefHold hold(this);
    GameController::instance().leaveScene();
    callScriptFunction("LuaEntry.loadHomeBuilding");
    GameClient::instance().setGameMode(kTownMode);
    if (AppGame* app = AppGame::instance()) app->translateState("WarState", true);
}

void BigMapState::onEnergyAnswered(int32_t result) {
    if (result == XMessageBox::kResultOk) openPopup("PowState", STATE_ACTION_SLIDE_IN);
}

// Without an owner, or when the registered state is not a ShopState, the cast gives null and
// nothing opens.
void BigMapState::openShop(int32_t itemType) {
    if (auto* shop = dynamic_cast<ShopState*>(owner() ? owner()->findState("ShopState") : nullptr)) shop->open(itemType);
}

void BigMapState::openPopup(const char* state, State_Action action) {
    if (owner()) owner()->openState(state, action);
}

// Popups that are not active are skipped, so popState is called just for those that are open.
void BigMapState::closePopups() {
    if (!owner()) return;
    for (const char* name : kSidePopups) {
        const BaseAppState* popup = owner()->findState(name);
        if (popup && popup->isActive()) owner()->popState(name);
    }
}

// ---- user events ------------------------------------------------------------------------

bool BigMapState::onUserEvent(kestrel::XEvent* event) {
    // Returns true for the codes handled below and false for the rest. A closed screen handles
    // none, so the cases can rely on the layout being there.
    if (!event || event->m_type != kestrel::EVT_USER || !root()) return false;
    const auto& user = event->m_data.m_user;
    // m_u0 carries the event's code; m_u1 to m_u3 are its values, whose meaning depends on the
    // code.
    switch (user.m_u0) {
    case 5:
        updateLevel(static_cast<uint32_t>(user.m_u1), static_cast<uint32_t>(user.m_u2), user.m_u3);
        return true;
    case 6: updateRing(static_cast<uint32_t>(user.m_u1)); return true;
    case 7:
        // Code 7 is the answer to a search, BigMapMatchState::kSearchEvent. With -1, its
        // kToggleFightMode, it just switches the fight mode, and no battle follows that the
        // overlay would have to cover.
        if (user.m_u1 == -1) return false;
        WaittingState::instance()->show(kOverlayBattle);
        return true;
    case 21:
        if (user.m_u1 != 1) return false;
        openShop(kShopGems);
        return true;
    case 40: {
        wren::ui::Widget* badge = widget("bg_new_mail");
        if (!badge) return true;
        // Zero or less hides the badge. With 3, the number reads "3", and both the number and its
        // background are shown, since the two have separate visibility.
        if (user.m_u1 <= 0) {
            badge->setVisible(false);
        } else {
            wren::ui::Widget* number = badge->getChildWidgetByName("new_num");
            setWidgetText(number, intToString(user.m_u1));
            screen::setVisible(number, true);
            badge->setVisible(true);
        }
        return true;
    }
    case 47: updateDailyTaskBadge(); return true;
    // Posted by onBackTown.
    case 60: goHomeState(); return true;
    case 65: refreshEnergy(); return true;
    default: return false;
    }
}

// ---- the town panels and the dialog's place ----------------------------------------------

void BigMapState::hideTipDialog(bool redo) {
    if (!root()) return;
    screen::setVisible(widget("TipDialog"), false);
    FirstGuide* guide = FirstGuide::instance();
    // redo matters only while the guide is running: the step that pointed into the dialog is shown
    // again, because its target has just disappeared. Callers that go on to another screen pass
    // false.
    if (redo && guide->isRunning()) {
        townArrowPending_ = 0;
        guide->reDoIfRunning();
    }
}

// Takes back the shift and the flipped arrow that setClickPosition may have left on the dialog.
void BigMapState::restoreTipPanel() {
    if (!tipDialog_) return;
    if (wren::ui::Widget* panel = dialogWidget("panel")) panel->setPosition(tipPanelHome_);
    if (wren::ui::Widget* arrow = dialogWidget("arrow")) arrow->setFlippedX(false);
}

// Places the dialog at a point of the scene and keeps it inside the window. The point is turned
// into screen pixels, then divided by the view's scale into the interface's units; after that the
// frame is measured where it landed, and the panel is shifted or turned over if it sticks out.
void BigMapState::setClickPosition(float x, float y) {
    if (!tipDialog_) return;
    // A shift left from the last town would be part of the frame's measured position and spoil the
    // new one.
    restoreTipPanel();
    // Starts as the raw point, which is used as it is when there is no scene manager to convert
    // it.
    kestrel::Vector2F screenPoint(x, y);
    if (kestrel::ISceneManager* scene = kestrel::Kestrel::sceneMgr()) {
        scene->toScreen(kestrel::Vector2F(x, y), screenPoint);
    }
    const wren::GLView* view = wren::Director::getInstance()->getOpenGLView();
    wren::Vec2 p(screenPoint.x, screenPoint.y);
    if (view && view->getScaleX() != 0 && view->getScaleY() != 0) {
        p.x /= view->getScaleX();
        p.y /= view->getScaleY();
    }
    const wren::Size window = windowSize();
    // Each axis is replaced on its own by the last tap, so a point outside the window on one side
    // keeps its other coordinate.
    if (p.x > window.width || p.x < 0) p.x = lastTapPoint_.x;
    if (p.y > window.height || p.y < 0) p.y = lastTapPoint_.y;
    tipDialog_->setPosition(wren::Vec2(p.x, p.y - kDialogOffsetY));
    wren::ui::Widget* frame = wren::ui::findWidgetByName(tipDialog_, "BgDialog");
    // The dialog has two frames; the visible one is measured, with BgDialog1 as the fallback.
    if (!frame || !frame->isVisible()) frame = dialogWidget("BgDialog1");
    if (!frame) return;
    const wren::Size s = frame->getContentSize();
    // Has to be read after the dialog was moved above, since the overlap is worked out from the
    // frame's place in the world.
    const wren::Vec2 c = frame->getWorldPosition();
    const wren::Vec2 origin = wren::Director::getInstance()->getVisibleOrigin();
    wren::ui::Widget* panel = dialogWidget("panel");
    wren::ui::Widget* arrow = dialogWidget("arrow");
    const float left = c.x - s.width / 2;
    const float right = c.x + s.width / 2;
    float shift = 0;
    // With the origin at 0, a frame 400 wide centred on 150 has its left edge at -50, so the shift
    // is 50. In a window 1000 wide, one centred on 900 ends at 1100 and gets -100. If both sides
    // stick out, the left one decides.
    if (left < origin.x) {
        shift = std::fabs(left - origin.x);
    } else if (right > window.width) {
        shift = -std::fabs(right - window.width);
    }
    if (shift != 0 && panel) panel->setPositionX(shift);
    // Too low for the dialog's usual place: the panel goes to the other side of the arrow, the
    // arrow is flipped, and the dialog stands above the point instead of below it. With a frame
    // 200 high and an arrow 30 wide, the panel's Y becomes 230.
    if (c.y - s.height / 2 < origin.y && panel && arrow) {
        panel->setPositionY(s.height + arrow->getContentSize().width);
        arrow->setFlippedX(true);
        tipDialog_->setPosition(wren::Vec2(p.x, p.y + kDialogOffsetY));
    }
    FirstGuide* guide = FirstGuide::instance();
    if (!guide->isRunning()) return;
    townArrowPending_ = 0;
    // The course's way to battle points at the attack; otherwise at unlocking the area.
    guide->showArrow(guideSingleLevel() != 0 ? getAttackButtonPosition() : getUnlockButtonPosition(), 0.0f);
}

void BigMapState::onReceiveResoureInfo(int32_t kind, const char* text) {
    static const char* const kEntries[] = {"bigTown", "smallTown", "crystalTown", "springTown"};
    // Kinds count from 1 and the table from 0: kind 3 fills crystalTown. Other kinds are ignored.
    if (!resourceInfoPanel_ || kind < 1 || kind > 4) return;
    setWidgetText(screen::child(screen::child(resourceInfoPanel_, kEntries[kind - 1]), "num"), text ? text : "");
}

// The kinds are numbered differently from onReceiveResoureInfo: here 1 is the crystal town and 2
// the spring town, which are 3 and 4 there.
void BigMapState::onReceiveAllPerResInfo(int32_t kind, const char* text) {
    if (!resourceInfoPanel_ || (kind != 1 && kind != 2)) return;
    wren::ui::Widget* entry = screen::child(resourceInfoPanel_, kind == 1 ? "crystalTown" : "springTown");
    setWidgetText(screen::child(entry, "hour"), text ? text : "");
}

void BigMapState::onUpdateTrackInfo(uint32_t key, const char* amount, const char* time, const char* start,
                                    const char* end, kestrel::Node2D* at) {
    if (!root()) return;
    const auto text = [](const char* t) { return std::string(t ? t : ""); };
    // No panel yet means a new track: resource, amount and both ends are written once. Later calls
    // change just the time and the position, until onClearTrackInfo resets the pointer.
    if (!trackPanel_) {
        wren::ui::Widget* panel = widget("track_info");
        if (!panel) return;
        trackPanel_ = panel;
        panel->setVisible(true);
        const char* label = key == DataKeys::crystal       ? "TID_TRACK_CRYSTAL"
                            : key == DataKeys::magicspring ? "TID_TRACK_SPRING"
                                                           : nullptr;
        if (!label) return;
        setWidgetText(screen::find(panel, "label_res"), translatedText(label));
        setWidgetText(screen::find(panel, "value_res"), text(amount));
        setWidgetText(screen::find(panel, "name_start"), text(start));
        setWidgetText(screen::find(panel, "name_end"), text(end));
    }
    setWidgetText(screen::find(trackPanel_, "value_rime"), text(time));
    // Without a node the panel stays where it was.
    if (at) {
        kestrel::Vector2F point;
        gameController_.toScreen(at->getWorldTransform().origin(), point);
        trackPanel_->setPosition(wren::Vec2(point.x, point.y));
    }
}

void BigMapState::onClearTrackInfo() {
    if (!trackPanel_) return;
    trackPanel_->setVisible(false);
    // Makes the next update count as a new track and fill in the fixed texts again.
    trackPanel_ = nullptr;
}

// ---- the placement window ------------------------------------------------------------------

void BigMapState::preparePlacementWindow() {
    placeWindow_ = widget("controlButtonWindow");
    if (!placeWindow_) return;
    placeWindow_->setVisible(false);
    placeWindow_->setTouchEnabled(false);
    wren::ui::Widget* cancel = placeWindow_->getChildWidgetByName("cancel");
    wren::ui::Widget* sure = placeWindow_->getChildWidgetByName("sure");
    const auto wire = [this](wren::ui::Widget* button, int32_t code) {
        if (!button) return;
        // The buttons stay off until onTryBuildingBegin, and onTryBuildingEnd turns them off
        // again, so neither operation can be started without a building being placed.
        button->setTouchEnabled(false);
        button->addTouchEventListener([this, code](wren::Ref*, TouchType type) {
            if (type != TouchType::ENDED) return;
            RefHold hold(this);
            gameController_.doOperation(code, 0, nullptr);
        });
    };
    wire(cancel, OP_TRY_BUILDING_CANCEL);
    wire(sure, OP_BUILDING);
    // The distance from the window's own point to the middle between the two buttons. With cancel
    // at 100, sure at 300 and the window at 150 it is 50; onTryBuildingMoved at x 400 then puts
    // the window at 350, which centres the buttons on 400.
    if (cancel && sure) {
        const wren::Vec2 c = cancel->getWorldPosition();
        const wren::Vec2 middle = c + (sure->getWorldPosition() - c) * 0.5f;
        placeWindowOffsetX_ = (middle - placeWindow_->getWorldPosition()).x;
    }
}

void BigMapState::onTryBuildingMoved(float x, float y, float) {
    if (placeWindow_) placeWindow_->setPosition(wren::Vec2(x - placeWindowOffsetX_, y));
}

void BigMapState::onTryBuildingBegin() {
    if (!placeWindow_) return;
    placeWindow_->setVisible(true);
    for (const char* name : {"cancel", "sure"}) {
        if (wren::ui::Widget* button = placeWindow_->getChildWidgetByName(name)) button->setTouchEnabled(true);
    }
}

void BigMapState::onTryBuildingEnd() {
    if (!placeWindow_) return;
    placeWindow_->setVisible(false);
    for (const char* name : {"cancel", "sure"}) {
        if (wren::ui::Widget* button = placeWindow_->getChildWidgetByName(name)) button->setTouchEnabled(false);
    }
}

void BigMapState::onTryBuildingPlaceable(bool placeable) {
    wren::ui::Widget* sure = placeWindow_ ? placeWindow_->getChildWidgetByName("sure") : nullptr;
    if (placeable) {
        normalWidget(sure);
    } else {
        grayWidget(sure);
    }
}

// ---- the HUD ---------------------------------------------------------------------------------

void BigMapState::initCounterTags() {
    if (!widget("playerRes")) return;
    // A tag of -1 says that no number has been shown yet, so countTo writes its first value
    // directly. storeCounter does not read the tag, it just stores into it.
    const struct {
        const char* name;
        int32_t tag;
    } tags[] = {{"me_crystal", -1},       {"LoadingBar_me_crystal", 0}, {"me_magicspring", -1},
                {"LoadingBar_me_magicspring", 0}, {"bgicon_me_crystal", 0}, {"bgicon_me_magicspring", 0},
                {"ring_num", -1},         {"gems_num", -1}};
    for (const auto& t : tags) {
        if (wren::ui::Widget* w = widget(t.name)) w->setTag(t.tag);
    }
}

void BigMapState::onUpdateResource(uint32_t type, uint32_t amount, uint32_t capacity) {
    // The scripts keep the visitor: reports while the screen is closed have nothing to show on.
    if (!root()) return;
    if (type == DataKeys::magicspring) {
        updateMagicwater(amount, capacity);
    } else if (type == DataKeys::crystal) {
        updateCrystal(amount, capacity);
    } else if (type == DataKeys::Diamond) {
        updateGems(amount);
    } else if (type == DataKeys::EXP) {
        // For experience the two numbers are not amount and capacity but level and experience; the
        // 0 makes updateLevel look up what the level needs.
        updateLevel(amount, capacity, 0);
    } else if (type == DataKeys::RING) {
        updateRing(amount);
    }
}

namespace {

// The label's tag holds the number it shows at the moment. A negative tag means none yet: the
// value is written without an animation and becomes the starting point for the next one.
void countTo(wren::ui::Widget* label, uint32_t value) {
    if (!label) return;
    if (label->getTag() < 0) {
        setWidgetText(label, uintToString(value));
        label->setTag(static_cast<int32_t>(value));
        return;
    }
    // The tag follows the running count step by step, so a new value takes over smoothly: stopped
    // at 150 on the way from 100 to 200, a count to 300 starts from 150.
    label->stopAllActions();
    label->runAction(XGrowAction::create(
        label->getTag(), static_cast<int32_t>(value),
        [label](int32_t shown) {
            setWidgetText(label, intToString(shown));
            label->setTag(shown);
        },
        0.8f));
}

// Writes amount and bar at once, without counting. The amount is capped for the signed tag. 750 of
// 1000 gives 75 percent, 1200 of 1000 is held at 100, and a capacity of 0 gives an empty bar
// instead of a division by zero.
void storeCounter(wren::ui::Widget* label, wren::ui::Widget* bar, uint32_t amount, uint32_t capacity) {
    if (label) {
        label->stopAllActions();
        setWidgetText(label, formatThousands(amount));
        label->setTag(static_cast<int32_t>(std::min<uint32_t>(amount, INT32_MAX)));
    }
    if (auto* loading = dynamic_cast<wren::ui::LoadingBar*>(bar)) {
        const float percent = capacity == 0 ? 0.0f : std::min(100.0f, float(amount) / float(capacity) * 100.0f);
        loading->setPercent(percent);
        bar->setTag(static_cast<int32_t>(percent));
    }
}

}  // namespace

void BigMapState::updateCrystal(uint32_t amount, uint32_t capacity) {
    storeCounter(widget("me_crystal"), widget("LoadingBar_me_crystal"), amount, capacity);
}

void BigMapState::updateMagicwater(uint32_t amount, uint32_t capacity) {
    storeCounter(widget("me_magicspring"), widget("LoadingBar_me_magicspring"), amount, capacity);
}

void BigMapState::updateGems(uint32_t gems) { countTo(widget("gems_num"), gems); }

// The scripts get the new number too, so their copy keeps up with the one on screen.
void BigMapState::updateRing(uint32_t rings) {
    countTo(widget("ring_num"), rings);
    callScriptWith("UserManage.setMeRing", 1, [rings](kestrel::ScriptSystem& s) { s.pushUInt(rings); });
}

void BigMapState::updateLevel(uint32_t level, uint32_t experience, int32_t needed) {
    // The longest 32-bit number takes 11 characters; with "Lv." and the terminator that makes 15,
    // which fits.
    char text[16];
    std::snprintf(text, sizeof text, "Lv.%d", static_cast<int32_t>(level));
    setWidgetText(screen::child(widget("playerInfo"), "level"), text);
    // A needed value of 0 means the caller does not know it, and it is taken from the level. With
    // 50 of 200 the bar stands at 25 percent; if nothing positive is found, it stays empty.
    if (needed == 0) needed = getTotalExpByLevel(static_cast<int>(std::min<uint32_t>(level, INT32_MAX - 1)));
    const float percent = needed > 0 ? static_cast<float>(experience) / static_cast<float>(needed) * 100.0f : 0.0f;
    if (auto* bar = dynamic_cast<wren::ui::LoadingBar*>(widget("ExpLoadingbar"))) bar->setPercent(percent);
}

void BigMapState::updateDailyTaskBadge() {
    // Starts at 0, the value that hides the badge.
    int32_t count = 0;
    callScriptForInt("DailyTask.getShowNum", count);
    wren::ui::Widget* badge = screen::child(widget("Button_DailyTask"), "bg_new");
    if (!badge) return;
    badge->setEnabled(count != 0);
    badge->setVisible(count != 0);
    setWidgetText(badge->getChildWidgetByName("new_num"), intToString(count));
}

void BigMapState::refreshPlayerInfo() {
    std::string name;
    if (callScriptForString("UserManage.getMeName", name)) setWidgetText(widget("PlayerName"), name);
    wren::ui::Widget* head = widget("playerHead");
    int32_t icon = 0;
    if (!head || !callScriptForInt("UserManage.getMeIcon", icon)) return;
    const std::string frame = TextureController::instance()->getPlayerIcon(icon);
    // No frame for this icon: the picture already on the head stays.
    if (frame.empty()) return;
    // The head may be an image or a button, depending on the layout, and each loads its picture
    // through a different method.
    if (auto* image = dynamic_cast<wren::ui::ImageView*>(head)) {
        image->loadTexture(frame, wren::ui::Widget::TextureResType::PLIST);
    } else if (auto* button = dynamic_cast<wren::ui::Button*>(head)) {
        button->loadTextureNormal(frame, wren::ui::Widget::TextureResType::PLIST);
    }
}

void BigMapState::refreshTexts() {
    const struct {
        const char* parent;
        const char* label;
        const char* text;
    } captions[] = {{"BtnBackTown", "name", "TID_GO_HOME"},  {"BtnOnSingle", "label", "TID_CAMPAIGN"},
                    {"btn_Enery", "name", "TID_ACHIEVEMENT_ACCEPT"}, {"BtnOnLine", "label", "TID_PLUNDER"},
                    {"mailButton", "name", "TID_MAIL"},      {"vipbtn", "name", "TID_PRIVILEGE"}};
    for (const auto& c : captions) {
        wren::ui::Widget* label = screen::child(widget(c.parent), c.label);
        if (!label) continue;
        setWidgetText(label, translatedText(c.text));
        // The captions receive their text but stay hidden, whatever the layout says.
        label->setVisible(false);
    }
    if (tipDialog_) {
        // Uses the buttons cached by openState, so it has to run after they are looked up. The
        // cast passes over those that are missing or are not buttons.
        const struct {
            wren::ui::Widget* button;
            const char* text;
        } titles[] = {{enterButton_, "TID_ENTER"},
                      {unlockButton_, "TID_BTN_OK"},
                      {attackButton_, "TID_ATTACK_SINGLEBATTLE"},
                      {changeButton_, "TID_CHANGE_OPPONENT"},
                      {watchButton_, "TID_SCOUT"}};
        for (const auto& t : titles) {
            if (auto* button = dynamic_cast<wren::ui::Button*>(t.button)) button->setTitleText(translatedText(t.text));
        }
    }
    if (wren::ui::Widget* track = widget("track_info")) {
        setWidgetText(screen::find(track, "label_start"), translatedText("TID_TRACK_BEGIN"));
        setWidgetText(screen::find(track, "label_end"), translatedText("TID_TRACK_END"));
        setWidgetText(screen::find(track, "label_time"), translatedText("TID_TRACK_TIME"));
    }
}

void BigMapState::refreshEnergy() {
    if (!root()) return;
    int32_t most = 0;
    int32_t now = 0;
    callScriptForInt("Energy.getEveryMax", most);
    callScriptForInt("UserManage.getUserPow", now);
    // The language texts are downloaded: the format is filled only where it asks for two integers.
    setWidgetText(screen::child(widget("energy"), "name"),
                  formatChecked(translatedText("TID_STRENGTH_LOOK"), {now, most}));
    // The price on the attack button also shows the current energy, so it is brought up to date
    // with the HUD line.
    showEnergyCost();
}

// Writes the price and the energy at hand: a cost of 10 with 40 left reads "10/40". Nothing is
// asked of the scripts while there is no dialog or no label to show it on.
void BigMapState::showEnergyCost() {
    wren::ui::Widget* cost = screen::child(attackButton_, "cast");
    if (!tipDialog_ || !cost) return;
    int32_t energyCost = 0;
    callScriptWith("Energy.getEveryCost", 1, 1, [](kestrel::ScriptSystem& s) { s.pushInt(2); },
                   [&](kestrel::ScriptSystem& s) { energyCost = s.popInt(); });
    int32_t now = 0;
    callScriptForInt("UserManage.getUserPow", now);
    char text[32];
    std::snprintf(text, sizeof text, "%d/%d", energyCost, now);
    setWidgetText(cost, text);
}
