/*
 * Runs the screen on which remains left on buildings are collected, passing data between the
 * scripts and the scene. Opening wires the buttons and then visits the scripts, whose answers come
 * in through the onReceive methods and fill the panel or hang models under building nodes.
 * pickAll() starts a repeating timer whose ticks call RemainsVisitor::effect(), and an answer of
 * kind 1 shows the resource effect and takes the model away. Leaving goes through a curtain whose
 * callback ends the visit, and closing submits to the scripts and stops the timer.
 */
#include "src/state/battle/PickRemainsState.h"

#include <string>

#include "Kestrel/src/common/TimeSystem.h"
#include "Kestrel/src/scene/ISceneManager.h"
#include "Kestrel/src/scene/Node2D.h"
#include "Kestrel/src/script/ScriptSystem.h"
#include "src/app/AppGame.h"
#include "src/fight/grid/Coord.h"
#include "src/game/controller/GameController.h"
#include "src/game/controller/operations/BuildingOperateSet.h"
#include "src/script/ScriptCall.h"
#include "src/state/player/OtherPlayerInfo.h"
#include "src/state/player/VisitPanel.h"
#include "src/state/shell/WaittingState.h"
#include "src/ui/ScreenWidgets.h"
#include "src/world/GameWorld.h"
#include "src/world/objects/GameObject.h"
#include "src/world/visuals/TextureController.h"
#include "wren/ui/Layout.h"
#include "wren/ui/WidgetLookup.h"

namespace {

using wren::ui::Widget;

// Holds the one pointer behind current(). It is set near the end of a successful opening and
// cleared on closing or destruction, each time only if it still points to the screen concerned.
PickRemainsState*& openRemainsScreen() {
    static PickRemainsState* screen = nullptr;
    return screen;
}

}  // namespace

PickRemainsState::PickRemainsState(AppGame* owner, const char* name, const std::string& layoutFile)
    : BaseAppState(owner, name, layoutFile) {}

PickRemainsState::~PickRemainsState() {
    // The time system holds this object as a callback, so the timer has to go before the object
    // does.
    stopEffects();
    setListening(false);
    if (openRemainsScreen() == this) openRemainsScreen() = nullptr;
}

PickRemainsState* PickRemainsState::find() {
    return dynamic_cast<PickRemainsState*>(AppGame::instance()->findState("PickRemainsState"));
}

PickRemainsState* PickRemainsState::current() { return openRemainsScreen(); }

const kestrel::HashString& PickRemainsState::remainsNodeId() {
    static const kestrel::HashString id("Remainsnode");
    return id;
}

void PickRemainsState::stopEffects() {
    // timing_ tells whether a timer is registered. Without one the call does nothing, which lets
    // closeState() and the destructor both make it.
    if (!timing_) return;
    timing_ = false;
    if (kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem()) time->removeTimer(this);
}

bool PickRemainsState::openState(State_Action action) {
    if (!BaseAppState::openState(action)) return false;
    Widget* layout = root();
    infoPanel_ = wren::ui::findWidgetByName(layout, "Panel_Player_Info");
    Widget* home = childWidget(infoPanel_, "Button_Go_Home");
    onTouchEnded(home, [this] { onGoBack(); });
    if (home) home->setVisible(true);
    // The id is read at the moment of the touch, so the button uses the one
    // onReceiveOtherPlayerInfo() stored after this handler was set.
    onTouchEnded(childWidget(infoPanel_, "Image_Info"), [this] { PushOtherPlayerState::open(playerId_, false, true); });
    // The guild cells stay hidden until onReceiveOtherPlayerGuildInfo() brings a guild to show.
    for (const char* name : {"Label_Guild_Name", "Image_Guild_Icon"}) {
        if (Widget* widget = childWidget(infoPanel_, name)) widget->setVisible(false);
    }
    for (const char* name : {"Button_Return", "Button_Attack"}) {
        if (Widget* widget = wren::ui::findWidgetByName(layout, name)) widget->setVisible(false);
    }
    setListening(true);
    visitpanel::closeSidePopups(owner());

    // The scripts may close the screen from inside their answers: it is held for them.
    retain();
    ResouceVisitor::visitResouce(this, false);
    ResouceVisitor::setVisitor(this, true);
    OtherPlayerInfoVisitor::visitDefenseInfo(this);
    RemainsVisitor::visitRemains(this);
    release();
    // A screen the scripts have closed must not go on to record itself as the open one below.
    if (!isActive()) return true;

    setWidgetText(childWidget(home, "Label_Go_Home"), translatedText("TID_GO_HOME"));
    Widget* pickAllButton = wren::ui::findWidgetByName(layout, "Pick_All");
    showWidget(pickAllButton, true);
    onTouchEnded(pickAllButton, [this] { pickAll(); });
    int32_t left = 0;
    // A failed script call counts as no remains, just like an answer of 0: the button for
    // collecting is hidden and the accept button takes its place.
    if (!callScriptForInt("PickRemains.getIsExistRemains", left) || left == 0) {
        if (pickAllButton) {
            pickAllButton->setVisible(false);
            pickAllButton->setTouchEnabled(false);
        }
        Widget* accept = wren::ui::findWidgetByName(layout, "Button_accept_ring");
        if (accept) accept->setVisible(true);
        setWidgetText(accept, translatedText("TID_BTN_OK"));
        onTouchEnded(accept, [] { callScriptFunction("PickRemains.getTrophy"); });
    }
    if (BuildingOperateSet* bar = BuildingOperateSet::sharedSet()) bar->addToWidget(layout);
    // Recorded only after the scripts' visits, so pickAll(), which needs current(), has a finished
    // screen to work with.
    openRemainsScreen() = this;
    WaittingState::instance()->notifyLoaded();
    WaittingState::instance()->runDoorAction(WaittingState::kOpening);
    return true;
}

void PickRemainsState::closeState(State_Action action) {
    ResouceVisitor::setVisitor(this, false);
    setListening(false);
    // Cleared before the submit call, so code reached from that script no longer finds this screen
    // through current().
    if (openRemainsScreen() == this) openRemainsScreen() = nullptr;
    callScriptFunction("PickRemains.submit");
    stopEffects();
    if (BuildingOperateSet* bar = BuildingOperateSet::sharedSet()) bar->setVisible(false);
    BaseAppState::closeState(action);
}

bool PickRemainsState::onUserEvent(kestrel::XEvent* event) {
    // Only a user event carrying kLeaveEvent is taken; false leaves the rest unhandled.
    if (event->m_type != kestrel::EVT_USER || event->m_data.m_user.m_u0 != kLeaveEvent) return false;
    onGoBack();
    return true;
}

void PickRemainsState::pickAll() {
    if (!current()) return;
    retain();
    callScriptFunction("PickRemains.pickAll");
    // The script may have closed the screen, so it is checked again before a timer is added.
    // timing_ keeps a second tap from adding another one.
    if (current() == this && !timing_) {
        if (kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem()) {
            time->addTimer(this, kEffectPeriodMs, true);
            timing_ = true;
        }
    }
    release();
}

bool PickRemainsState::onTimer(uint64_t) {
    // The reference keeps this object alive through whatever effect() sets off.
    retain();
    RemainsVisitor::effect(this);
    release();
    return true;
}

bool PickRemainsState::pick(uint32_t objectId) {
    retain();
    const bool picked = RemainsVisitor::pick(this, objectId);
    release();
    return picked;
}

void PickRemainsState::onReceiveRemains(int32_t kind, uint32_t buildingId, uint32_t type, int32_t amount,
                                        int32_t percent) {
    GameObject* building = GameWorld::instance().buildingById(buildingId);
    if (!building) return;
    if (kind == 0) {
        // Comes before the amount is looked at, so a building at 100 percent is marked destroyed
        // even when nothing is left to collect on it.
        if (percent >= 100) building->setDestroyed();
        kestrel::Node2D* node = building->node();
        kestrel::ISceneManager* scene = kestrel::Kestrel::sceneMgr();
        if (amount <= 0 || !node || !scene) return;
        // Type 3 gives "datafiles/scene/nodes/common/3.x".
        kestrel::ref_ptr<kestrel::Node2D> model = scene->createNode2D(kRemainsNodeFolder + std::to_string(type) + ".x");
        if (!model) return;
        model->setLayer(kRemainsLayer);
        // This id is how the kind 1 branch finds the model again to remove it.
        model->setId(remainsNodeId());
        node->addChild(model.get());
        building->attachEffectNode(model.get(), type);
    } else if (kind == 1) {
        GameController::instance().showCollectResouceEffect(building->position().toScene(), type, amount);
        if (kestrel::Node2D* node = building->node()) {
            if (kestrel::Node2D* model = node->findChildById(remainsNodeId(), false)) model->remove();
        }
    }
}

void PickRemainsState::onReceiveOtherPlayerInfo(const char* name, uint32_t level, uint32_t ring, uint32_t,
                                                uint32_t playerId) {
    // infoPanel_ keeps its value after closing, so this check is what stops a late answer from
    // writing to the old panel.
    if (!isActive()) return;
    if (name) setWidgetText(childWidget(infoPanel_, "Label_Name"), name);
    setWidgetText(childWidget(infoPanel_, "Label_Lv"), std::to_string(static_cast<int32_t>(level)));
    setWidgetText(wren::ui::findWidgetByName(infoPanel_, "Label_Ring_Num"), std::to_string(static_cast<int32_t>(ring)));
    playerId_ = static_cast<int32_t>(playerId);
}

void PickRemainsState::onReceiveOtherPlayerGuildInfo(const char* guildName, uint32_t guildIcon) {
    if (!isActive()) return;
    if (Widget* label = childWidget(infoPanel_, "Label_Guild_Name")) {
        label->setVisible(true);
        if (guildName) setWidgetText(label, guildName);
    }
    if (Widget* icon = childWidget(infoPanel_, "Image_Guild_Icon")) {
        icon->setVisible(true);
        loadFrame(icon, TextureController::instance()->getGuildIcon(static_cast<int32_t>(guildIcon)));
    }
}

void PickRemainsState::onUpdateResource(uint32_t type, uint32_t amount, uint32_t capacity) {
    if (isActive()) visitpanel::showStore(infoPanel_, type, amount, capacity);
}

void PickRemainsState::onGoBack() {
    WaittingState* curtain = WaittingState::instance();
    curtain->notifyLoaded();
    curtain->show(kLeaveCurtain, this, static_cast<wren::SEL_CallFunc>(&PickRemainsState::onLeaveVisit));
}

void PickRemainsState::onLeaveVisit() { visitpanel::leaveVisit(); }
