#pragma once

#include <cstdint>

#include "src/state/BaseAppState.h"

// The guild view, standing in until it arrives: its name and layout.
class GuildViewState : public BaseAppState {
public:
    using BaseAppState::BaseAppState;
};

// How the other screens open a guild's view: the guild and the race (camp) it
// belongs to. Noted (StandInCalls) until the guild view arrives.
class PushGuildViewState {
public:
    static void open(int32_t guildId, int32_t race);
};
