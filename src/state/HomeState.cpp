#include "src/state/HomeState.h"

#include "src/app/AppGame.h"
#include "src/app/StandInCalls.h"
#include "src/ui/FormatHelpers.h"

HomeState* HomeState::find() { return dynamic_cast<HomeState*>(AppGame::instance()->findState("HomeState")); }

void HomeState::refreshTexts() {
    // The unit and guild words are cached in the language they were fetched in.
    clearWordCaches();
}

void HomeState::openWorkerShop() { StandInCalls::record("HomeState::openWorkerShop"); }
