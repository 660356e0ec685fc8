#pragma once

#include <cstdint>

// A fingerprint of the battle's state after a tick, for replay checks: the same
// inputs must give the same digest every tick, bit for bit, in any process. It covers
// the fight state, the video clock, the battle's random cursor and, list by list in
// the registry's order, each agent's kind, side, cell, position, hit points, dead and
// hold flags, its targets (by registration number, never by address) and its
// waypoint.
uint64_t fightDigest();
