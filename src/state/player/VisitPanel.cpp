/*
 * Fills the store bars of a panel laid over a visited base, closes popups that are open above it
 * and takes the player out of the visit. The functions do not call one another and share no state;
 * what they change lives in the panel's widgets, the application's states and the game controller.
 * Leaving clears the visited scene first and then picks the way out from a mode that the scripts
 * report.
 */
#include "src/state/player/VisitPanel.h"

#include <string>

#include "Kestrel/src/common/HashString.h"
#include "src/app/AppGame.h"
#include "src/game/controller/GameController.h"
#include "src/script/ScriptCall.h"
#include "src/ui/CheckedFormat.h"
#include "src/ui/ScreenWidgets.h"
#include "wren/ui/LoadingBar.h"

namespace visitpanel {

void showStore(wren::ui::Widget* panel, uint32_t type, uint32_t amount, uint32_t capacity) {
    // Store types arrive as hashed names, so the two ids are worked out on the first call and kept
    // for later ones.
    static const uint32_t kSpring = kestrel::HashString("magicspring").id();
    static const uint32_t kCrystal = kestrel::HashString("crystal").id();
    const char* caption = nullptr;
    const char* number = nullptr;
    const char* barName = nullptr;
    if (type == kSpring) {
        caption = "Label_Magic_Spring";
        number = "Label_Cur_Spring_Num";
        barName = "ProgressBar_Spring";
    } else if (type == kCrystal) {
        caption = "Label_Crystal";
        number = "Label_Cur_Num";
        barName = "ProgressBar_Cry";
    } else {
        return;
    }
    // The format is translated text and may be downloaded: its slots are checked.
    setWidgetText(childWidget(panel, caption), formatChecked(translatedText("TID_MAX_STORE_FMT"), {capacity}));
    setWidgetText(childWidget(panel, number), std::to_string(static_cast<int32_t>(amount)));
    if (auto* bar = dynamic_cast<wren::ui::LoadingBar*>(childWidget(panel, barName))) {
        // Zero capacity is settled before the division. 150 of 200 gives 75, while 250 of 200
        // gives 125 and is cut to 100 below.
        const double percent = capacity == 0 ? 100.0 : amount * 100.0 / capacity;
        bar->setPercent(static_cast<float>(percent > 100.0 ? 100.0 : percent));
    }
}

void closeSidePopups(AppGame* app) {
    for (const char* name : {"ChatState", "BattleInfoState", "DefendTimeState"}) {
        if (BaseAppState* state = app->findState(name); state && state->isActive()) app->popState(name);
    }
}

void leaveVisit() {
    GameController& controller = GameController::instance();
    controller.routeController().cleanUp();
    controller.leaveScene();
    // Stays 0 if the scripts give no answer, which leads home.
    int32_t previous = 0;
    callScriptForInt("BigMapMgr.getPreMode", previous);
    if (previous != 0) {
        controller.enterBigMap();
        return;
    }
    controller.setGameMode(0);
    // The scripts are called before the move to "HomeState", so their work comes ahead of that
    // state's opening.
    callScriptFunction("LuaEntry.buildHomeload");
    callScriptFunction("TroopMgr.restoreSoliders");
    AppGame::instance()->translateState("HomeState", true);
}

}  // namespace visitpanel
