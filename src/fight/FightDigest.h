#pragma once

#include <cstdint>

// A fingerprint of the battle's state after a tick, for replay checks: the same
// inputs must give the same digest every tick, bit for bit, in any process. It covers
// the fight state, the video clock, the battle's random cursor and, list by list in
// the registry's order, each agent's kind, side, cell, position, hit points, dead and
// hold flags, its targets (by registration number, never by address) and its
// waypoint; the traps' flags, fuses and timers; the bomb ranges and blast damage the
// cells hold; the bullets in flight (kind, point, flight time, target); and the live
// buffs in cast order.
uint64_t fightDigest();
