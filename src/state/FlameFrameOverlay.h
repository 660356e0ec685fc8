#pragma once

#include "src/app/StandInCalls.h"

// The frame of flames around the screen that the opponent search shows while the fight
// mode is on, standing in until it arrives: its making and its end are noted
// (StandInCalls).
class FlameFrameOverlay {
public:
    FlameFrameOverlay() { StandInCalls::record("FlameFrameOverlay::FlameFrameOverlay"); }
    ~FlameFrameOverlay() { StandInCalls::record("FlameFrameOverlay::~FlameFrameOverlay"); }
    FlameFrameOverlay(const FlameFrameOverlay&) = delete;
    FlameFrameOverlay& operator=(const FlameFrameOverlay&) = delete;
};
