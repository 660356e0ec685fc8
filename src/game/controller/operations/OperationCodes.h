#pragma once

#include <cstdint>
#include <string_view>

// The operations of the home base's buttons and windows, shared with the scripts.
enum OperationCode : int32_t {
    OP_INFO = 1,
    OP_TRY_BUILDING = 2,
    OP_BUILDING = 3,
    OP_UPGRADE_TOWNHALL = 4,
    OP_UPGRADE_BUILDING = 5,
    OP_UPGRADE_TROOPS = 6,
    OP_UPGRADE_SPELLS = 7,
    OP_CANCEL = 8,
    OP_FINISH_NOW = 9,
    OP_COLLECT = 10,
    OP_BOOST = 11,
    OP_TRAIN_TROOPS = 12,
    OP_CREATE_SPELLS = 13,
    OP_CLAN = 14,
    OP_REMOVE = 15,
    OP_TRAIN_TROOPS_CANCEL = 16,
    OP_TRY_BUILDING_CANCEL = 17,
    OP_RESEARCH = 18,
    OP_REQUEST_TROOPS = 19,
    OP_CREATE_SPELLS_CANCEL = 20,
    OP_REBUILD = 21,
    OP_END = 22,
    OP_MOAT_ROTATE = 23,
    OP_MOAT_FULLLINE = 24,
    OP_GUILD = 25,
    OP_REINFORCE = 26,
    OP_INFO_AIRSHIP = 27,
    OP_UPGRADE_AIRSHIP = 28,
    OP_RESET = 29,
    OP_RESET_ALL = 30,
    OP_RESETED_ALL = 31,
    OP_SALE = 32,
    OP_NOTICE = 33,
    OP_DEFENSEFACILITY_WORK = 34,
    OP_CREATE_DEFENSE = 35,
    OP_UPGRADE_TOWER = 36,
    OP_CANCEL_TOWER = 37,
    OP_RECYCLE = 38,
    OP_TRY_LAY = 39,
};

inline constexpr int32_t kOperationNames = 40;

// The code of an operation's name ("OP_UPGRADE_BUILDING"); 0 for a name not in the table.
int32_t operationCodeOf(std::string_view name);
// The name of a code; "" for 0 and for codes outside the table.
const char* operationName(int32_t code);
