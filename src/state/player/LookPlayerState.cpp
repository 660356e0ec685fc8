/*
 * Shows another player's base as a screen with an information panel on top. A visit begins in
 * pushVisitPlayer::open, which hands the ids to the registered view; startVisit stores them and
 * draws a curtain, and the curtain's callback onVisitReady switches to this screen and asks the
 * scripts for the base. The answers return as user events: onUserEvent lets the visitor classes
 * deliver the values into the onReceive methods and then reveals the panel. Leaving goes through a
 * second curtain to onLeaveVisit.
 */
#include "src/state/player/LookPlayerState.h"

#include "Kestrel/src/script/ScriptSystem.h"
#include "src/app/AppGame.h"
#include "src/app/GameClient.h"
#include "src/fight/BattleCenter.h"
#include "src/game/controller/GameController.h"
#include "src/game/controller/operations/BuildingOperateSet.h"
#include "src/script/ScriptCall.h"
#include "src/state/player/OtherPlayerInfo.h"
#include "src/state/player/VisitPanel.h"
#include "src/state/shell/WaittingState.h"
#include "src/state/worldmap/BigMapState.h"
#include "src/ui/CheckedFormat.h"
#include "src/ui/ScreenWidgets.h"
#include "src/ui/Tips.h"
#include "src/world/GameWorld.h"
#include "src/world/visuals/TextureController.h"
#include "wren/ui/Layout.h"
#include "wren/ui/WidgetLookup.h"

namespace {

using wren::ui::Widget;

}  // namespace

LookPlayerState::LookPlayerState(AppGame* owner, const char* name, const std::string& layoutFile)
    : BaseAppState(owner, name, layoutFile) {}

LookPlayerState* LookPlayerState::find() {
    return dynamic_cast<LookPlayerState*>(AppGame::instance()->findState("LookPlayerState"));
}

// The values go into fields before the curtain is shown, because onVisitReady takes no arguments
// and openState also reads pid_ and otherCamp_.
void LookPlayerState::startVisit(int32_t playerId, bool otherCamp, int32_t aid, int32_t pid) {
    playerId_ = playerId;
    otherCamp_ = otherCamp;
    aid_ = aid;
    pid_ = pid;
    WaittingState::instance()->show(kVisitCurtain, this, static_cast<wren::SEL_CallFunc>(&LookPlayerState::onVisitReady));
}

// The switch to this screen comes before the script call, since openState is what finds the panel
// and starts listening for the answer. The arguments are pushed in the order playerId_, aid_,
// pid_; call(3, 0) states three arguments and no result.
void LookPlayerState::onVisitReady() {
    owner()->translateState("LookPlayerState", true);
    kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
    if (!scripts.getFunction("OtherPlayerInfo.getOtherPlayerBaseInfo")) return;
    scripts.pushInt(playerId_);
    scripts.pushInt(aid_);
    scripts.pushInt(pid_);
    scripts.call(3, 0);
    scripts.endCall();
}

bool LookPlayerState::openState(State_Action action) {
    if (!BaseAppState::openState(action)) return false;
    Widget* layout = root();
    infoPanel_ = wren::ui::findWidgetByName(layout, "Panel_Player_Info");
    // The panel stays hidden until showPanel, so the layout's own texts are not seen while the
    // answers are on their way.
    if (infoPanel_) infoPanel_->setVisible(false);
    looking = true;

    Widget* info = childWidget(infoPanel_, "Image_Info");
    // Towns of this range of the world map have no owner to show.
    if (info && pid_ >= 20 && pid_ <= 29) {
        info->setEnabled(false);
        info->setVisible(false);
    } else if (info) {
        info->setVisible(true);
        info->setEnabled(true);
    }
    onTouchEnded(info, [this] {
        // The profile handles the same event codes, 13 and 30, as this view. Listening stops
        // before it opens, so that its answers are not taken here as news about the visited base.
        setListening(false);
        PushOtherPlayerState::open(playerId_, false, otherCamp_);
    });
    setListening(true);
    visitpanel::closeSidePopups(owner());

    Widget* back = wren::ui::findWidgetByName(layout, "Button_Return");
    Widget* attack = wren::ui::findWidgetByName(layout, "Button_Attack");
    Widget* homeLabel = wren::ui::findWidgetByName(layout, "Label_Go_Home");
    Widget* home = wren::ui::findWidgetByName(layout, "Button_Go_Home");
    // The game mode decides the way out. In mode 15 the back and attack buttons are wired and
    // shown; in any other mode the panel's home button is wired and the home widgets are shown
    // instead.
    const bool fromWorldMap = GameClient::instance().getGameMode() == kWorldMapVisitMode;
    if (fromWorldMap) {
        onTouchEnded(back, [this] { onGoBack(); });
        setWidgetText(childWidget(back, "name"), translatedText("TID_GO_LAND"));
        onTouchEnded(attack, [this] { onAttack(); });
        setWidgetText(childWidget(attack, "name"), translatedText("TID_ATTACK_SINGLEBATTLE"));
        // The cost stays 0 if the script function does not exist, and the label then shows 0. The
        // result has to be popped before endCall closes the call.
        int32_t cost = 0;
        kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
        if (scripts.getFunction("Energy.getEveryCost")) {
            scripts.pushInt(2);
            scripts.call(1, 1);
            cost = scripts.popInt();
            scripts.endCall();
        }
        setWidgetText(childWidget(attack, "label"), formatChecked(translatedText("TID_COST_STRENGTH"), {cost}));
    } else {
        Widget* panelHome = childWidget(infoPanel_, "Button_Go_Home");
        onTouchEnded(panelHome, [this] { onGoBack(); });
        setWidgetText(childWidget(panelHome, "Label_Go_Home"), translatedText("TID_GO_HOME"));
    }
    for (Widget* widget : {back, attack}) {
        if (widget) widget->setVisible(fromWorldMap);
    }
    for (Widget* widget : {homeLabel, home}) {
        if (widget) widget->setVisible(!fromWorldMap);
    }

    // Registered here and taken back in closeState; the visit right after it asks for the stores'
    // present values, which arrive in onUpdateResource.
    ResouceVisitor::setVisitor(this, true);
    ResouceVisitor::visitResouce(this, false);
    showWidget(wren::ui::findWidgetByName(layout, "Pick_All"), false);
    if (BuildingOperateSet* bar = BuildingOperateSet::sharedSet()) bar->addToWidget(layout);
    return true;
}

// Undoes openState: the resource visitor and the listening go first, so no update is delivered to
// a screen that is closing, and the base class closes last.
void LookPlayerState::closeState(State_Action action) {
    ResouceVisitor::setVisitor(this, false);
    setListening(false);
    looking = false;
    callScriptFunction("OtherPlayerInfo.clearData");
    if (BuildingOperateSet* bar = BuildingOperateSet::sharedSet()) bar->setVisible(false);
    BaseAppState::closeState(action);
}

bool LookPlayerState::onUserEvent(kestrel::XEvent* event) {
    if (event->m_type != kestrel::EVT_USER) return false;
    const kestrel::EventUser& data = event->m_data.m_user;
    if (data.m_u0 != kPlayerInfoEvent && data.m_u0 != kGuildLoadedEvent) return false;
    // The scripts' answers may close the view: it is held for the calls.
    retain();
    if (data.m_u0 == kGuildLoadedEvent) {
        OtherPlayerInfoVisitor::visitOtherPlayerGuildInfo(this);
        showPanel();
    } else {
        OtherPlayerInfoVisitor::visitOtherPlayerBaseInfo(this);
        // Only a player answer carrying -1 here reports the load as finished and opens the
        // curtain's doors; other player answers just refresh the texts.
        if (data.m_u1 == -1) {
            WaittingState::instance()->notifyLoaded();
            WaittingState::instance()->runDoorAction(WaittingState::kOpening);
        }
        int32_t guildId = 0;
        // Three outcomes: without the script function the panel shows at once; with a guild it
        // waits until event 13 brings the guild's data; with guild id 1, meaning no guild, the
        // guild widgets are hidden first. The last case checks isActive again because the calls
        // above may have closed the view.
        if (!callScriptForInt("OtherPlayerInfo.getOtherPlayerGuildId", guildId)) {
            showPanel();
        } else if (guildId != OtherPlayerInfo::kNoGuild) {
            callScriptWithInt("OtherPlayerInfo.getOtherPlayerGuildInfo", guildId);
        } else if (isActive()) {
            Widget* icon = childWidget(infoPanel_, "Image_Guild_Icon");
            showWidget(childWidget(infoPanel_, "Label_Guild_Name"), false);
            showWidget(icon, false);
            // The trophies move up into the guild's line.
            if (icon) {
                for (Widget* widget : {childWidget(infoPanel_, "Image_Ring_Bg"),
                                       wren::ui::findWidgetByName(infoPanel_, "Label_Ring_Num")}) {
                    if (widget) widget->setPositionY(icon->getPositionY());
                }
            }
            showPanel();
        }
    }
    release();
    return true;
}

// Answers can come after the view has closed, so the panel is touched only while the state is
// active.
void LookPlayerState::showPanel() {
    if (isActive()) showWidget(infoPanel_, true);
}

// A null name leaves the label as it was. The unsigned values are printed as signed ones, so
// 4294967295 would read -1.
void LookPlayerState::onReceiveOtherPlayerInfo(const char* name, uint32_t level, uint32_t ring, uint32_t, uint32_t) {
    if (!isActive()) return;
    if (name) setWidgetText(childWidget(infoPanel_, "Label_Name"), name);
    setWidgetText(childWidget(infoPanel_, "Label_Lv"), std::to_string(static_cast<int32_t>(level)));
    setWidgetText(wren::ui::findWidgetByName(infoPanel_, "Label_Ring_Num"), std::to_string(static_cast<int32_t>(ring)));
}

void LookPlayerState::onReceiveOtherPlayerGuildInfo(const char* guildName, uint32_t guildIcon) {
    if (!isActive()) return;
    if (guildName) setWidgetText(childWidget(infoPanel_, "Label_Guild_Name"), guildName);
    loadFrame(childWidget(infoPanel_, "Image_Guild_Icon"),
              TextureController::instance()->getGuildIcon(static_cast<int32_t>(guildIcon)));
}

void LookPlayerState::onUpdateResource(uint32_t type, uint32_t amount, uint32_t capacity) {
    if (isActive()) visitpanel::showStore(infoPanel_, type, amount, capacity);
}

void LookPlayerState::onGoBack() {
    WaittingState* curtain = WaittingState::instance();
    // The current curtain is told that loading is over before the leaving curtain is requested, as
    // the visit may be left before the base's answer has done so.
    curtain->notifyLoaded();
    curtain->show(kLeaveCurtain, this, static_cast<wren::SEL_CallFunc>(&LookPlayerState::onLeaveVisit));
}

void LookPlayerState::onLeaveVisit() { visitpanel::leaveVisit(); }

void LookPlayerState::onAttack() {
    BattleCenter* battle = GameWorld::instance().battleCenter();
    // While the battle center waits for a defense no attack starts; the player gets a tip and
    // stays in the visit.
    if (battle && battle->isWaitDefense()) {
        Tips::instance()->addTips(translatedText("TID_FIGHT").c_str(), true);
        return;
    }
    // The visit came from the world map: its attack on the town selected there.
    if (BigMapState* map = BigMapState::find()) map->startAttack();
}

// Does nothing if the view is not registered with the application.
void pushVisitPlayer::open(int32_t playerId, bool otherCamp, int32_t aid, int32_t pid) {
    if (LookPlayerState* view = LookPlayerState::find()) view->startVisit(playerId, otherCamp, aid, pid);
}
