/*
 * Checks directionOfAngle against a table of degrees, sector edges, wrapped and non-finite angles
 * included.
 */
#include "src/fight/obj/Facing.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(Facing, AnglesToTheEightDirections) {
    struct Case {
        float degrees;
        int32_t direction;
    } cases[] = {
        {0, 2},      {30, 2},    {30.5f, 1}, {60, 1},      {61, 8},     {90, 8},   {120, 8},  {121, 7},
        {150, 7},    {180, 6},   {210, 6},   {211, 5},     {240, 5},    {270, 4},  {300, 4},  {301, 3},
        {330, 3},    {331, 2},   {360, 2},   {-90, 4},     {-30, 3},    {450, 8},  {-720, 2}, {1e9f, 4},
        {std::numeric_limits<float>::infinity(), 2},       {std::numeric_limits<float>::quiet_NaN(), 2},
    };
    // An edge belongs to the sector below it: 30 still gives 2, while 30.5 gives 1. Infinity and
    // NaN both give 2.
    for (const Case& c : cases) EXPECT_EQ(directionOfAngle(c.degrees), c.direction) << c.degrees;
}

}  // namespace
