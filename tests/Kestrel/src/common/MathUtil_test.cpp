#include "Kestrel/src/common/MathUtil.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace kestrel {
namespace {

TEST(MathUtil, DirName) {
    struct Case {
        const char* path;
        const char* dir;
    };
    const Case cases[] = {
        {"datafiles/scene/scene.cfg", "datafiles/scene"},
        {"/abs/file", "/abs"},
        {"/file", ""},
        {"file", ""},
        {"", ""},
        {"win\\dir\\file", "win\\dir"},
        {"mixed\\a/b\\c", "mixed\\a"},  // a slash wins over later backslashes
        {"dir/", "dir"},
    };
    for (const Case& c : cases) EXPECT_EQ(dirName(c.path), c.dir) << c.path;
}

TEST(MathUtil, RandomRanges) {
    std::srand(7);
    for (int i = 0; i < 1000; ++i) {
        EXPECT_EQ(randomInt(3, 3), 3);
        const int v = randomInt(-2, 2);
        EXPECT_GE(v, -2);
        EXPECT_LE(v, 2);
        const float f = randomFloat(1.0f, 2.0f);
        EXPECT_GE(f, 1.0f);
        EXPECT_LE(f, 2.0f);
    }
    // An empty range used to divide by zero.
    EXPECT_EQ(randomInt(5, 4), 5);
    // The widest range does not overflow.
    randomInt(INT32_MIN, INT32_MAX);
}

TEST(MathUtil, IntersectLinePlane) {
    wren::Vec3 out(7, 7, 7);
    // The ground plane z = 0, a ray from (1, 2, 10) straight down and slanted.
    ASSERT_TRUE(intersectLinePlane(out, {0, 0, 1}, {0, 0, 0}, {0, 0, -1}, {1, 2, 10}));
    EXPECT_EQ(out, wren::Vec3(1, 2, 0));
    ASSERT_TRUE(intersectLinePlane(out, {0, 0, 1}, {5, 5, 0}, {1, 0, -2}, {0, 0, 4}));
    EXPECT_EQ(out, wren::Vec3(2, 0, 0));
    // Parallel to the plane: no point, out untouched.
    out.set(7, 7, 7);
    EXPECT_FALSE(intersectLinePlane(out, {0, 0, 1}, {0, 0, 0}, {1, 1, 0}, {0, 0, 4}));
    EXPECT_EQ(out, wren::Vec3(7, 7, 7));
}

}  // namespace
}  // namespace kestrel
