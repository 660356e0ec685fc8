#include "src/state/BigMapState.h"

#include <cstdio>

#include "src/app/AppGame.h"
#include "src/app/StandInCalls.h"
#include "wren/ui/Layout.h"
#include "wren/ui/WidgetLookup.h"

BigMapState* BigMapState::find() { return dynamic_cast<BigMapState*>(AppGame::instance()->findState("BigMapState")); }

void BigMapState::hideTipDialog(bool hide) {
    if (!root() || !hide) return;
    if (wren::ui::Widget* dialog = wren::ui::findWidgetByName(root(), "TipDialog")) dialog->setVisible(false);
}

void BigMapState::onMapTouched(float x, float y) {
    char line[64];
    std::snprintf(line, sizeof line, "BigMapState::onMapTouched %.1f %.1f", static_cast<double>(x), static_cast<double>(y));
    StandInCalls::record(line);
}
