#pragma once

#include <cstdint>

// Numbers the native world shares with the scripts, which see them as globals of the
// same names.

// The state of a building or unit. The native side sets 1 and 6 itself and tests
// 2, 3, 4, 6 and 9; the scripts set the rest.
enum ObjectStatus : uint32_t {
    STATUS_NOT_BUILT = 0,
    STATUS_IDLE = 1,
    STATUS_BUILDING = 2,
    STATUS_UPGRADE = 3,
    STATUS_WORKING = 4,
    STATUS_BOOST = 5,
    STATUS_DESTROYED = 6,
    STATUS_FULLLINE = 7,
    STATUS_ROTATE = 8,
    STATUS_REMOVING = 9,
};

// The place of a record's "Class" text among the eleven class names; 11 for any other.
enum ObjectClass : uint32_t {
    OBJC_TOWN_HALL = 0,
    OBJC_TREASURE = 1,
    OBJC_RESOURCE = 2,
    OBJC_DECORATIONS = 3,
    OBJC_ARMY = 4,
    OBJC_DEFENSES = 5,
    OBJC_SHIELD = 6,
    OBJC_BARRIER = 7,
    OBJC_SOLDIER = 8,
    OBJC_PEOPLE = 9,
    OBJC_SPELL = 10,
    OBJC_UNKNOWN = 11,
};

// The render layers of the world scene, back to front. 5 has no name.
enum RenderLayer : int32_t {
    RL_WATER = 0,
    RL_BACKGROUND = 1,
    RL_MOAT = 2,
    RL_SCENE_FLOOR = 3,
    RL_BUILDING_FLOOR = 4,
    RL_BUILDING = 6,
    RL_EDIT_BUILDING = 7,
    RL_SKY1 = 8,
    RL_SKY2 = 9,
    RL_SKY3 = 10,
};

// User data the world and the scripts give units: kept out of the battle's lists.
constexpr uint32_t kCampTroopMark = 8192;
constexpr uint32_t kStoredTroopMark = 9191;
