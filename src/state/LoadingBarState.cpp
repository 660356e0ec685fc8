/*
 * Starting the timer only leaves a record; no time is counted here.
 */
#include "src/state/LoadingBarState.h"

#include "src/app/StandInCalls.h"

void LoadingBarState::startTimer() { StandInCalls::record("LoadingBarState::startTimer"); }
