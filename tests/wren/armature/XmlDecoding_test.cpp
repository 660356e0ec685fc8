/*
 * Checks how XML skeleton files are decoded into the manager's records. xmlFile wraps tracks and
 * sub-textures in a small fixed skeleton, and a table of rows loads such files one after another
 * under the same path and inspects the result. Further tests cover the change from armature space
 * to parent space, the match between format versions 1.0 and 2.0 by way of dumpRecords, and files
 * with a missing armature or broken markup. Records have to be removed between loads that reuse
 * the same names, or one result could pass for another.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "tests/wren/armature/ArmatureFixture.h"
#include "tests/wren/armature/RecordDump.h"
#include "wren/armature/DataReaderHelper.h"
#include "wren/armature/Datas.h"

namespace wren::test {
namespace {

using namespace wrenkit;

// A quarter turn in radians, what 90 degrees in the file should become.
constexpr float kHalfPi = 1.5707963f;

// Armature "a": bone "p" and its child "c"; movement "m" of the given bone tracks,
// atlas of the given sub-textures.
std::string xmlFile(const std::string& tracks, const std::string& atlas = "", const std::string& version = "1.0",
                    const std::string& movement = R"(name="m" dr="20")") {
    // The movement argument replaces the whole attribute list, so a caller that overrides it must
    // repeat name="m", or movement() will not find it. Empty tracks or atlas leave valid, empty
    // elements.
    return R"(<skeleton version=")" + version + R"(">
<armatures><armature name="a"><b name="p"/><b name="c" parent="p" z="3"><d name="i.png"/></b></armature></armatures>
<animations><animation name="a"><mov )" + movement + ">" + tracks + R"(</mov></animation></animations>
<TextureAtlas>)" + atlas + "</TextureAtlas></skeleton>";
}

class ArmatureXml : public ArmatureTest {
protected:
    // Gives null when the animation or the movement is missing, which frame() passes on.
    MovementData* movement() {
        AnimationData* animation = manager_->getAnimationData("a");
        return animation ? animation->getMovement("m") : nullptr;
    }
    // Looks up one frame by its place in the track's list, not by its frame index in time.
    FrameData* frame(const std::string& bone, int index) {
        MovementData* m = movement();
        MovementBoneData* track = m ? m->getMovementBoneData(bone) : nullptr;
        return track ? track->getFrameData(index) : nullptr;
    }
};

TEST_F(ArmatureXml, OneFileEachRow) {
    struct Row {
        const char* what;
        std::string file;
        // Returns void so that ASSERT macros can be used inside; a failed one ends its own row and
        // the loop goes on.
        std::function<void()> check;
    };
    const Row rows[] = {
        {"degrees to radians, the Y skew and Y position turned",
         xmlFile(R"(<b name="p"><f kX="90" kY="90" x="4" y="10" cX="2" z="5" twR="1"/></b>)"),
         [&] {
             FrameData* f = frame("p", 0);
             ASSERT_NE(f, nullptr);
             EXPECT_NEAR(f->skewX, kHalfPi, 1e-6);
             // Both skews are 90 in the file. Only the Y skew changes sign, and so does the Y
             // position, from 10 to -10.
             EXPECT_NEAR(f->skewY, -kHalfPi, 1e-6);
             EXPECT_FLOAT_EQ(f->x, 4);
             EXPECT_FLOAT_EQ(f->y, -10);
             EXPECT_FLOAT_EQ(f->scaleX, 2);
             EXPECT_EQ(f->zOrder, 5);
             EXPECT_FLOAT_EQ(f->tweenRotate, 1);
         }},
        {"easing: NaN is linear, 2 reads as 3, 5 stays",
         xmlFile(R"(<b name="p"><f twE="NaN"/><f twE="2"/><f twE="5"/></b>)", "", "1.0",
                 R"(name="m" dr="20" twE="2")"),
         [&] {
             EXPECT_EQ(frame("p", 0)->tweenEasing, 0);
             EXPECT_EQ(frame("p", 1)->tweenEasing, 3);
             EXPECT_EQ(frame("p", 2)->tweenEasing, 5);
             // The easing of the movement itself goes through the same mapping as that of a frame:
             // 2 becomes 3.
             EXPECT_EQ(movement()->tweenEasing, 3);
         }},
        {"blend modes by number",
         xmlFile(R"(<b name="p"><f bd="8"/><f bd="3"/><f bd="5"/><f bd="1"/><f/></b>)"),
         [&] {
             // One pair for each frame in file order. The last frame has no "bd" and shows the
             // default pair.
             const std::pair<unsigned, unsigned> expected[] = {
                 {0x302, 1}, {0x306, 0x303}, {1, 0x301}, {1, 0x303}, {0x302, 0x303}};
             for (int i = 0; i < 5; ++i) {
                 EXPECT_EQ(frame("p", i)->blendFunc.src, expected[i].first) << i;
                 EXPECT_EQ(frame("p", i)->blendFunc.dst, expected[i].second) << i;
             }
         }},
        {"a delay above 0 is stored less one, 0 as it is",
         xmlFile(R"(<b name="p" dl="0.25" sc="2"><f/></b><b name="c" dl="0"><f/></b>)"),
         [&] {
             // 0.25 - 1 = -0.75. The zero delay of "c" is left alone and does not become -1.
             EXPECT_FLOAT_EQ(movement()->getMovementBoneData("p")->delay, -0.75f);
             EXPECT_FLOAT_EQ(movement()->getMovementBoneData("p")->scale, 2);
             EXPECT_FLOAT_EQ(movement()->getMovementBoneData("c")->delay, 0);
         }},
        {"durations place the frames, and a closing copy ends the track",
         xmlFile(R"(<b name="p"><f dr="5" x="1"/><f dr="5" x="2"/><f dr="10" x="3" evt="e"/></b>)"),
         [&] {
             MovementBoneData* track = movement()->getMovementBoneData("p");
             ASSERT_EQ(track->frameList.size(), 4);
             // The starts add up the durations: 0, 5, 5 + 5 = 10, and the closing copy at 10 + 10
             // = 20, which is the track's length.
             const int indexes[] = {0, 5, 10, 20};
             for (int i = 0; i < 4; ++i) EXPECT_EQ(track->getFrameData(i)->frameIndex, indexes[i]) << i;
             EXPECT_FLOAT_EQ(track->duration, 20);
             // The closing copy takes the pose of the last frame, so x is 3 at the end, but the
             // event "e" must not fire twice.
             EXPECT_FLOAT_EQ(track->getFrameData(3)->x, 3);
             EXPECT_TRUE(track->getFrameData(3)->eventName.empty()) << "the copy carries no event";
         }},
        {"a colour transform of aM 50 alone",
         xmlFile(R"(<b name="p"><f><colorTransform aM="50"/></f></b>)"),
         [&] {
             FrameData* f = frame("p", 0);
             EXPECT_TRUE(f->isUseColorInfo);
             EXPECT_EQ(f->a, 227);
             EXPECT_EQ(f->r, 100);
             EXPECT_EQ(f->g, 100);
             EXPECT_EQ(f->b, 100);
         }},
        {"sub-texture pivots from the top-left corner; a width of 0 leaves the middle",
         xmlFile("", R"(<SubTexture name="t" width="100" height="50" pX="25" pY="10"/>
             <SubTexture name="z" width="0" height="50" pX="25" pY="10"/><SubTexture name="n"/>)"),
         [&] {
             TextureData* t = manager_->getTextureData("t");
             ASSERT_NE(t, nullptr);
             // The pivot is a fraction of the size: 25 / 100 = 0.25 across. Height is measured
             // from the other edge, so (50 - 10) / 50 = 0.8.
             EXPECT_FLOAT_EQ(t->pivotX, 0.25f);
             EXPECT_FLOAT_EQ(t->pivotY, 0.8f);
             EXPECT_FLOAT_EQ(t->width, 0) << "the size is not kept";
             // Each axis is judged by itself: a width of 0 cannot be divided by and leaves 0.5,
             // while the height of 50 still gives 0.8.
             EXPECT_FLOAT_EQ(manager_->getTextureData("z")->pivotX, 0.5f);
             EXPECT_FLOAT_EQ(manager_->getTextureData("z")->pivotY, 0.8f);
             EXPECT_FLOAT_EQ(manager_->getTextureData("n")->pivotX, 0.5f);
         }},
        {"version 2.0 reads the renamed positions only",
         xmlFile(R"(<b name="p"><f x="1" y="1" wren_x="7" wren_y="8"/></b>)",
                 R"(<SubTexture name="t" width="100" height="50" pX="50" wren_pX="25" wren_pY="10"/>)", "2.0"),
         [&] {
             // The old and new names stand side by side with different values, so reading the
             // wrong one shows: x would be 1 instead of 7, and the pivot 50 / 100 = 0.5 instead of
             // 0.25.
             EXPECT_FLOAT_EQ(frame("p", 0)->x, 7);
             EXPECT_FLOAT_EQ(frame("p", 0)->y, -8);
             EXPECT_FLOAT_EQ(manager_->getTextureData("t")->pivotX, 0.25f);
         }},
        {"bones: rest pose not stored, displays by kind; tracks of unknown bones skipped",
         xmlFile(R"(<b name="ghost"><f/></b><b name="p"><f/></b><b name="p"><f x="9"/></b>)"),
         [&] {
             BoneData* c = manager_->getArmatureData("a")->getBoneData("c");
             EXPECT_EQ(c->parentName, "p");
             EXPECT_EQ(c->zOrder, 3);
             ASSERT_EQ(c->displayDataList.size(), 1);
             EXPECT_EQ(c->getDisplayData(0)->displayType, SPRITE_DISPLAY);
             // The armature has no bone "ghost", so its track is dropped, and the tracks after it
             // are still read.
             EXPECT_EQ(movement()->getMovementBoneData("ghost"), nullptr);
             EXPECT_FLOAT_EQ(frame("p", 0)->x, 0) << "a second track of a bone is skipped";
             // The record's version is 0.1 although the file says "1.0"; the two numbers are
             // separate.
             EXPECT_FLOAT_EQ(manager_->getArmatureData("a")->dataVersion, 0.1f);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Every row names its armature "a" and its file "a.xml", so the old records must go first.
        manager_->removeArmatureFileInfo("a.xml");
        load("a.xml", row.file);
        row.check();
    }
}

// The parent "p" sits at (10, 0) turned a quarter clockwise (kX 90, kY 90) for 10
// frames, then at (0, 0) unturned. The child's frames are stored in the armature's
// space (the file's Y runs down) and come out in the parent's.
TEST_F(ArmatureXml, FramesUnderAParentBoneTakeTheParentsSpace) {
    // The child's track comes before its parent's in the file, so the result must not depend on
    // the parent having been read first.
    load("a.xml", xmlFile(R"(
        <b name="c"><f x="10" y="-5" kX="90" kY="90" dr="4"/><f x="10" y="-5" dr="8"/><f x="3" y="-4" dr="4"/></b>
        <b name="p"><f x="10" y="0" kX="90" kY="90" dr="10"/><f x="0" y="0" dr="10"/></b>)"));
    struct Pose {
        float x, y, skewX, skewY;
    };
    // The parent maps its (u, v) to (10 + v, -u). Frames 0 and 1 (times 0 and 4) fall
    // in its first frame: the point (10, 5) is its (-5, 0); frame 0 turns with the
    // parent (no turn of its own), frame 1 does not (a quarter turn back). Frame 2
    // (time 12) falls in the parent's second frame, which moves nothing.
    const Pose expected[] = {
        {-5, 0, 0, 0},
        {-5, 0, -kHalfPi, kHalfPi},
        {3, 4, 0, 0},
    };
    // Covers the three frames from the file and leaves out the closing copy at time 16.
    for (int i = 0; i < 3; ++i) {
        FrameData* f = frame("c", i);
        ASSERT_NE(f, nullptr) << i;
        EXPECT_NEAR(f->x, expected[i].x, 1e-4) << i;
        EXPECT_NEAR(f->y, expected[i].y, 1e-4) << i;
        // The parent's skews are stored as (pi/2, -pi/2) and are taken off the child's. Frame 0
        // has the same pair and ends at 0; frame 1 has none and ends at (-pi/2, pi/2).
        EXPECT_NEAR(f->skewX, expected[i].skewX, 1e-5) << i;
        EXPECT_NEAR(f->skewY, expected[i].skewY, 1e-5) << i;
        EXPECT_NEAR(f->scaleX, 1, 1e-5) << i;
    }
}

TEST_F(ArmatureXml, FormatVersionsOneAndTwoGiveTheSameRecords) {
    load("hero1.xml", heroArmatureXml("1.0"));
    // The text is a copy of its own and outlives the records, which the next line removes.
    const std::string one = dumpRecords(*manager_);
    manager_->removeArmatureFileInfo("hero1.xml");
    // Leftover records would be part of the second dump, so the comparison makes sense only from
    // an empty start.
    ASSERT_TRUE(manager_->getArmatureDatas().empty());
    load("hero2.xml", heroArmatureXml("2.0"));
    EXPECT_EQ(dumpRecords(*manager_), one);
    // Two empty dumps would be equal as well. Finding an event named "evt" proves that the frames
    // were really decoded.
    EXPECT_NE(one.find("evt'evt'"), std::string::npos) << one;
}

TEST_F(ArmatureXml, AnimationWithoutItsArmatureIsSkipped) {
    // Capturing has to start before the load and end before the checks, since the message about
    // the skipped animation is expected on standard output.
    testing::internal::CaptureStdout();
    load("b.xml", R"(<x version="1.0"><animations><animation name="nobody"><mov name="m"/></animation></animations>
        <TextureAtlas><SubTexture name="t" width="10" height="10" pX="5" pY="5"/></TextureAtlas></x>)");
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(manager_->getAnimationData("nobody"), nullptr);
    EXPECT_NE(log.find("nobody"), std::string::npos) << log;
    EXPECT_NE(manager_->getTextureData("t"), nullptr) << "the rest of the file still loads";
    // The inner element is never closed, so the text does not parse, and the file must not count
    // as loaded.
    load("c.xml", "<x><unclosed></x>");
    EXPECT_FALSE(DataReaderHelper::getInstance()->isLoaded("c.xml"));
}

}  // namespace
}  // namespace wren::test
