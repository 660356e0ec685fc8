#pragma once

#include <pugixml.hpp>

#include <cstdint>
#include <vector>

// The table lists of the "Datacenter" element of the world configuration: one per
// race under "RaceData" (element "mankind" is race 1, "orc" race 2, any other name
// race 0), in document order, and the list of the data shared by both races under
// "ShareData". Each list is handed to a data centre's loadSources.
struct DataCenterLists {
    struct RaceList {
        int32_t race = 0;
        pugi::xml_node tables;
    };

    std::vector<RaceList> races;
    pugi::xml_node shared;  // empty when the element has no "ShareData"

    static DataCenterLists read(const pugi::xml_node& datacenter);
};
