/*
 * Supplies the default update, which just reports the stored result.
 */
#include "src/fight/obj/behaviors/Behavior.h"

Behavior::Behavior(AgentObject* agent, AgentObject* target) : agent_(agent), target_(target) {}

Behavior::~Behavior() = default;

int32_t Behavior::update(int32_t, float) { return result_; }
