/*
 * Records the calls made on the world map as text lines in StandInCalls, with their arguments
 * where they have some. Two functions do more than that: find looks the state up by name, and
 * hideTipDialog changes a widget in the open layout. The recording methods keep nothing in the
 * object, so their order matters only to the record.
 */
#include "src/state/BigMapState.h"

#include <cstdio>

#include "src/app/AppGame.h"
#include "src/app/StandInCalls.h"
#include "wren/ui/Layout.h"
#include "wren/ui/WidgetLookup.h"

// The cast yields null both when no state has that name and when the state found is of another
// class.
BigMapState* BigMapState::find() { return dynamic_cast<BigMapState*>(AppGame::instance()->findState("BigMapState")); }

void BigMapState::hideTipDialog(bool hide) {
    // Without an open layout there is nothing to search, and false leaves the dialog as it is:
    // this method never shows it again.
    if (!root() || !hide) return;
    if (wren::ui::Widget* dialog = wren::ui::findWidgetByName(root(), "TipDialog")) dialog->setVisible(false);
}

void BigMapState::onMapTouched(float x, float y) {
    char line[64];
    // One decimal is kept, so 12.34 and 5 give "BigMapState::onMapTouched 12.3 5.0"; snprintf cuts
    // a longer line at 63 characters.
    std::snprintf(line, sizeof line, "BigMapState::onMapTouched %.1f %.1f", static_cast<double>(x), static_cast<double>(y));
    StandInCalls::record(line);
}

void BigMapState::initTipDialog(bool a, bool b) { StandInCalls::recordArgs("BigMapState::initTipDialog", a, b); }

void BigMapState::setClickPosition(float x, float y) { StandInCalls::recordArgs("BigMapState::setClickPosition", x, y); }

void BigMapState::notifyShowArrow(float x, float y) { StandInCalls::recordArgs("BigMapState::notifyShowArrow", x, y); }

void BigMapState::onReceiveDefenseTower(uint32_t type, int32_t level, int32_t count) {
    StandInCalls::recordArgs("BigMapState::onReceiveDefenseTower", type, level, count);
}

void BigMapState::onLoadSelfTownMapFinish(int32_t result) {
    StandInCalls::recordArgs("BigMapState::onLoadSelfTownMapFinish", result);
}

void BigMapState::onReceiveClear() { StandInCalls::record("BigMapState::onReceiveClear"); }

void BigMapState::updateBuildingState(int32_t change, uint32_t type) {
    StandInCalls::recordArgs("BigMapState::updateBuildingState", change, type);
}

void BigMapState::onEnterInitEnd() { StandInCalls::record("BigMapState::onEnterInitEnd"); }

void BigMapState::onReceiveResoureInfo(int32_t slot, const char* text) {
    StandInCalls::recordArgs("BigMapState::onReceiveResoureInfo", slot, text);
}

void BigMapState::onReceiveAllPerResInfo(int32_t slot, const char* text) {
    StandInCalls::recordArgs("BigMapState::onReceiveAllPerResInfo", slot, text);
}

void BigMapState::onReceiveResTownInfo(int32_t a, int32_t b, int32_t c) {
    StandInCalls::recordArgs("BigMapState::onReceiveResTownInfo", a, b, c);
}

void BigMapState::goHomeState() { StandInCalls::record("BigMapState::goHomeState"); }

// Overrides the ResouceVisitor callback, so a call through that interface is recorded too.
void BigMapState::onUpdateResource(uint32_t type, uint32_t amount, uint32_t capacity) {
    StandInCalls::recordArgs("BigMapState::onUpdateResource", type, amount, capacity);
}

void BigMapState::onUpdateTrackInfo(uint32_t id, const char* a, const char* b, const char* c, const char* d,
                                    kestrel::Node2D* at) {
    // The node is recorded only as present or absent, which keeps a changing address out of the
    // line.
    StandInCalls::recordArgs("BigMapState::onUpdateTrackInfo", id, a, b, c, d, at ? "node" : "nil");
}

void BigMapState::onClearTrackInfo() { StandInCalls::record("BigMapState::onClearTrackInfo"); }

void BigMapState::firstGuideNotifyUnLockState(bool unlocked) {
    StandInCalls::recordArgs("BigMapState::firstGuideNotifyUnLockState", unlocked);
}
