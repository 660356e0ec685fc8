/*
 * Joins both numbers into one record, so guild 7 and race 2 end it with "7 2".
 */
#include "src/state/GuildViewState.h"

#include <string>

#include "src/app/StandInCalls.h"

void PushGuildViewState::open(int32_t guildId, int32_t race) {
    StandInCalls::record("PushGuildViewState::open " + std::to_string(guildId) + " " + std::to_string(race));
}
