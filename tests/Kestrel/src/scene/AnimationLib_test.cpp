/*
 * Checks how AnimationLib reads frame sets from XML and how a set finds the frame for a given
 * time. The loading tests write a library into the shared temporary bundle, load it by its path
 * there and look sets up by hashed id. The helper frame() supplies the four points, so a test
 * names just the attributes it is about; tests of faulty points write the element out in full.
 */
#include "Kestrel/src/scene/AnimationLib.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/Kestrel/src/scene/SceneFixture.h"

namespace kestrel {
namespace {

using test::capturedStderr;

// The corners of a unit square, given twice: the v attributes become texture coordinates and the p
// attributes positions.
constexpr const char* kQuad = R"(v0="0, 0" v1="0, 1" v2="1, 1" v3="1, 0" p0="0, 0" p1="0, 1" p2="1, 1" p3="1, 0")";

std::string frame(const std::string& attributes) { return "<frame " + attributes + " " + kQuad + "/>"; }

class AnimationLibTest : public ::testing::Test {
protected:
    // Cleared on both sides of a test, because the folders and the engine's cached file names are
    // shared by the whole process.
    void SetUp() override { folders_.clear(); }
    void TearDown() override { folders_.clear(); }

    const test::TestFolders& folders_ = test::TestFolders::get();
};

// File names are taken relative to the library's own folder, so a.png in anim/lib.xml becomes
// anim/a.png.
TEST_F(AnimationLibTest, FramesReadTheirFileTimeAndPoints) {
    ASSERT_TRUE(folders_.writeBundle("anim/lib.xml", "<AnimationLib><set id=\"walk\">" + frame(R"(file="a.png")") +
                                                         frame(R"(time="50")") + frame(R"(file="sub/c.png" time="7")") +
                                                         "</set></AnimationLib>"));
    AnimationLib lib;
    ASSERT_TRUE(lib.load("anim/lib.xml"));
    AnimationFrameSet* set = lib.find(HashString("walk"));
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->frameCount(), 3);
    EXPECT_EQ(set->pointCount(), 4);
    EXPECT_EQ(set->frame(0).texture.str(), "anim/a.png");
    EXPECT_EQ(set->frame(1).texture.str(), "anim/a.png") << "a frame without a file shows the previous one's";
    EXPECT_EQ(set->frame(2).texture.str(), "anim/sub/c.png");
    EXPECT_EQ(set->frame(0).time, 200);
    EXPECT_EQ(set->frame(1).time, 50);
    // The first frame names no time and gets 200, so the sum is 200 + 50 + 7.
    EXPECT_EQ(set->period(), 257);
    EXPECT_EQ(set->frame(2).positions[2], Vector2F(1, 1));
    EXPECT_EQ(set->frame(2).texcoords[3], Vector2F(1, 0));
    EXPECT_EQ(lib.find(HashString("run")), nullptr);
}

TEST_F(AnimationLibTest, FrameAtTimeAndPeriodOfARange) {
    AnimationFrameSet set(HashString("s"), 3, 4);
    for (int i = 0; i < 3; ++i) set.frame(i).time = 200;
    // Negative bounds stand for the whole set: three frames of 200.
    set.updatePeriod(-1, -1);
    EXPECT_EQ(set.period(), 600);
    // A frame lasts up to and including its last millisecond, so 200 is still frame 0 and 201 is
    // frame 1. Time counts from the start of the range: in 1..3, 150 gives frame 1 and 250 frame
    // 2. Bounds outside the set are cut to it (-4..9 acts as 0..3), and the empty range 2..2 gives
    // its first index.
    struct Case {
        int64_t time;
        int32_t first, end;
        int32_t frame;
    } cases[] = {
        {0, 0, 3, 0},   {200, 0, 3, 0}, {201, 0, 3, 1}, {400, 0, 3, 1}, {401, 0, 3, 2}, {600, 0, 3, 2},
        {601, 0, 3, 0},  // past the range: its first frame
        {150, 1, 3, 1}, {250, 1, 3, 2}, {50, -4, 9, 0}, {10, 2, 2, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(set.frameIndexAt(c.time, c.first, c.end), c.frame) << c.time << " in " << c.first << ".." << c.end;
    }
    // The end is exclusive, so frames 1 and 2 add up to 400; a reversed range, as below, adds up
    // to 0.
    set.updatePeriod(1, 3);
    EXPECT_EQ(set.period(), 400);
    set.updatePeriod(2, 1);
    EXPECT_EQ(set.period(), 0);
}

TEST_F(AnimationLibTest, FirstSetOfAnIdWinsAcrossFiles) {
    ASSERT_TRUE(folders_.writeBundle("one.xml", "<AnimationLib><s id=\"x\">" + frame(R"(file="1.png")") + "</s></AnimationLib>"));
    ASSERT_TRUE(folders_.writeBundle("two.xml", "<AnimationLib><s id=\"x\">" + frame(R"(file="2.png")") +
                                                    "</s><s id=\"y\">" + frame("") + "</s></AnimationLib>"));
    AnimationLib lib;
    ASSERT_TRUE(lib.load("one.xml"));
    ASSERT_TRUE(lib.load("two.xml"));
    // The second x is dropped without failing its file, and y from that file is still added. The
    // element's name plays no part: these sets are called s, those above set.
    EXPECT_EQ(lib.size(), 2u);
    // A library at the top of the bundle names its files as they are.
    EXPECT_EQ(lib.find(HashString("x"))->frame(0).texture.str(), "1.png");
    EXPECT_FALSE(lib.load("three.xml"));
}

// A set in which a frame lacks one of the four points is left out as a whole, while load() still
// returns true. Points beyond the fourth do no harm.
TEST_F(AnimationLibTest, SetsWhoseFramesLackPointsAreRefused) {
    struct Case {
        const char* name;
        std::string frames;
        bool kept;
    } cases[] = {
        {"complete", frame("") + frame(""), true},
        {"second frame without p3", frame("") + R"(<frame v0="0, 0" v1="0, 1" v2="1, 1" v3="1, 0" p0="0, 0" p1="0, 1" p2="1, 1"/>)", false},
        {"second frame without v3", frame("") + R"(<frame v0="0, 0" v1="0, 1" v2="1, 1" p0="0, 0" p1="0, 1" p2="1, 1" p3="1, 0"/>)", false},
        {"extra points are ignored", frame("") + frame(R"(v4="5, 5" p4="5, 5")"), true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(folders_.writeBundle("lib.xml", "<AnimationLib><s id=\"a\">" + c.frames + "</s></AnimationLib>"));
        AnimationLib lib;
        std::string log = capturedStderr([&] { EXPECT_TRUE(lib.load("lib.xml")) << c.name; });
        EXPECT_EQ(lib.find(HashString("a")) != nullptr, c.kept) << c.name;
        if (!c.kept) {
            // Frames are counted from 0 in the message, so the faulty second frame is frame 1.
            EXPECT_NE(log.find("sprite    error  lib.xml: frame set a refused: frame 1"), std::string::npos) << log;
        }
    }
}

// Each number that cannot be read keeps its last value. v0 gives (3, 4), "x" changes nothing, "7"
// replaces x alone and gives (7, 4), and "," changes nothing. The value carries over from the v
// points to the p points, so p0 is (7, 4) as well.
TEST_F(AnimationLibTest, UnparsablePointsRepeatTheLastOneOfTheSet) {
    ASSERT_TRUE(folders_.writeBundle("lib.xml", R"(<AnimationLib><s id="a"><frame v0="3, 4" v1="x" v2="7" v3="," p0="?" p1="1, 1" p2="1, 1" p3="1, 1"/></s></AnimationLib>)"));
    AnimationLib lib;
    ASSERT_TRUE(lib.load("lib.xml"));
    const AnimationFrameSet::Frame& f = lib.find(HashString("a"))->frame(0);
    EXPECT_EQ(f.texcoords[1], Vector2F(3, 4));
    EXPECT_EQ(f.texcoords[2], Vector2F(7, 4));
    EXPECT_EQ(f.texcoords[3], Vector2F(7, 4));
    EXPECT_EQ(f.positions[0], Vector2F(7, 4));
}

}  // namespace
}  // namespace kestrel
