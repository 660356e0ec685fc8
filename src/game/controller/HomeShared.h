#pragma once

#include <cstdint>
#include <string>

#include "Kestrel/src/common/ColorI.h"
#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/common/Kestrel.h"
#include "src/game/controller/BuildingMap.h"
#include "src/world/GameWorld.h"
#include "src/world/objects/BuildingCenter.h"

// What the home controls share.
namespace home {

// The scene mode of editing a town's towers, whose edits go to the world map's scripts.
inline constexpr int32_t kCityEditMode = 14;
// The placement marker's colours.
inline constexpr kestrel::ColorI kPlaceable(0, 255, 0, 255);
inline constexpr kestrel::ColorI kNotPlaceable(255, 0, 0, 255);

inline std::string translated(const char* textId) { return kestrel::Kestrel::text(kestrel::HashString(textId)); }

// The home map of the world's building centre; null before the world loads.
inline BuildingMap* homeMap() {
    BuildingCenter* buildings = GameWorld::instance().buildingCenter();
    return buildings ? &buildings->map() : nullptr;
}

}  // namespace home
