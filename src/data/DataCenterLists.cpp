/*
 * Tags each race's table list with its number. The nodes kept are handles into the parsed
 * document, which must outlive the result.
 */
#include "src/data/DataCenterLists.h"

#include <cstring>

#include "src/data/Race.h"

DataCenterLists DataCenterLists::read(const pugi::xml_node& datacenter) {
    DataCenterLists lists;
    // Without "RaceData" the null node has no children, so races stays empty.
    for (pugi::xml_node list = datacenter.child("RaceData").first_child(); list; list = list.next_sibling()) {
        if (list.type() != pugi::node_element) continue;
        int32_t race = RACE_UNKNOWN;
        if (std::strcmp(list.name(), "mankind") == 0) {
            race = MANKIND;
        } else if (std::strcmp(list.name(), "orc") == 0) {
            race = ORC;
        }
        lists.races.push_back({race, list});
    }
    lists.shared = datacenter.child("ShareData");
    return lists;
}
