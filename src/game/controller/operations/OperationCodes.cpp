/*
 * Translates operation names to codes and back through one table whose index is the code, so its
 * order must follow the OperationCode enum.
 */
#include "src/game/controller/operations/OperationCodes.h"

namespace {

// Entry 0 is the empty name; the others in code order.
constexpr const char* kOperationNameTable[kOperationNames] = {
    "",
    "OP_INFO",
    "OP_TRY_BUILDING",
    "OP_BUILDING",
    "OP_UPGRADE_TOWNHALL",
    "OP_UPGRADE_BUILDING",
    "OP_UPGRADE_TROOPS",
    "OP_UPGRADE_SPELLS",
    "OP_CANCEL",
    "OP_FINISH_NOW",
    "OP_COLLECT",
    "OP_BOOST",
    "OP_TRAIN_TROOPS",
    "OP_CREATE_SPELLS",
    "OP_CLAN",
    "OP_REMOVE",
    "OP_TRAIN_TROOPS_CANCEL",
    "OP_TRY_BUILDING_CANCEL",
    "OP_RESEARCH",
    "OP_REQUEST_TROOPS",
    "OP_CREATE_SPELLS_CANCEL",
    "OP_REBUILD",
    "OP_END",
    "OP_MOAT_ROTATE",
    "OP_MOAT_FULLLINE",
    "OP_GUILD",
    "OP_REINFORCE",
    "OP_INFO_AIRSHIP",
    "OP_UPGRADE_AIRSHIP",
    "OP_RESET",
    "OP_RESET_ALL",
    "OP_RESETED_ALL",
    "OP_SALE",
    "OP_NOTICE",
    "OP_DEFENSEFACILITY_WORK",
    "OP_CREATE_DEFENSE",
    "OP_UPGRADE_TOWER",
    "OP_CANCEL_TOWER",
    "OP_RECYCLE",
    "OP_TRY_LAY",
};

}  // namespace

int32_t operationCodeOf(std::string_view name) {
    // The search starts at 1, so an empty name does not match entry 0 by comparison; it ends in
    // the same 0 as an unknown name.
    for (int32_t code = 1; code < kOperationNames; ++code) {
        if (name == kOperationNameTable[code]) return code;
    }
    return 0;
}

const char* operationName(int32_t code) {
    // Code 39 gives "OP_TRY_LAY" and 40 gives "". The text is a literal, so the caller must not
    // free it.
    return code > 0 && code < kOperationNames ? kOperationNameTable[code] : "";
}
