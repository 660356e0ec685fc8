/*
 * Checks the table of data keys: a fixed number of names in a fixed order, each paired with the
 * hash of its own name, and no two sharing a hash.
 */
#include "src/data/DataKeys.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Kestrel/src/common/HashString.h"

namespace {

TEST(DataKeys, OneHashedKeyPerNameInTheFixedOrder) {
    ASSERT_EQ(DataKeys::kCount, 153u);
    // Spot checks of the order, the ends and the case-sensitive pairs.
    struct Place {
        size_t index;
        const char* name;
        const uint32_t& key;
    } places[] = {
        {0, "Name", DataKeys::Name},           {1, "Class", DataKeys::Class},
        {34, "Size", DataKeys::Size},          {86, "TaskContent", DataKeys::TaskContent},
        {94, "Moat", DataKeys::Moat},          {126, "PreferredModulus", DataKeys::PreferredModulus},
        {127, "Worker", DataKeys::Worker},     {130, "AirShip", DataKeys::AirShip},
        {139, "crystal", DataKeys::crystal},   {146, "TownHall", DataKeys::TownHall},
        {147, "Diamond", DataKeys::Diamond},   {152, "Villager", DataKeys::Villager},
    };
    for (const Place& p : places) {
        EXPECT_STREQ(DataKeys::names[p.index], p.name);
        // Compared by address, since the named key must be the array's own element and not a copy
        // that happens to hold the same value.
        EXPECT_EQ(&p.key, &DataKeys::ids[p.index]) << p.name;
        EXPECT_EQ(p.key, kestrel::HashString(p.name).id()) << p.name;
    }
    // A set drops repeats, so a name listed twice, or two names with one hash, would leave it
    // smaller than kCount.
    std::set<uint32_t> distinct;
    for (size_t i = 0; i < DataKeys::kCount; ++i) {
        EXPECT_EQ(DataKeys::ids[i], kestrel::HashString(DataKeys::names[i]).id()) << DataKeys::names[i];
        distinct.insert(DataKeys::ids[i]);
    }
    EXPECT_EQ(distinct.size(), DataKeys::kCount);
    EXPECT_NE(DataKeys::crystal, kestrel::HashString("Crystal").id());
}

}  // namespace
