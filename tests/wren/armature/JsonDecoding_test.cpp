/*
 * Checks how JSON armature text turns into the records that the data manager holds. A table pairs
 * file texts, put together by armatureFile, with functions that look up the result through bone(),
 * track() or the manager itself. The rows share one path and the names "a", "b" and "m", so the
 * loop removes the previous row's records before it loads the next. Some fragments are fed in
 * under several version numbers, because the version decides which keys are read and how frames
 * are placed. A separate test covers text that breaks off too early.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "tests/wren/armature/ArmatureFixture.h"
#include "wren/armature/Datas.h"

namespace wren::test {
namespace {

using namespace wrenkit;

// A full turn in radians, the unit the JSON skews are compared in.
constexpr double kTwoPi = 6.283185307179586;

// The lookups go through the manager on each call, so a row sees what its own load registered and
// keeps no pointer from the row before.
class ArmatureJson : public ArmatureTest {
protected:
    BoneData* bone(const std::string& armature, const std::string& name) {
        ArmatureData* data = manager_->getArmatureData(armature);
        return data ? data->getBoneData(name) : nullptr;
    }
    // Walks from animation to movement to bone track and gives null as soon as one level is
    // missing, so a failed load can show up as a failed ASSERT_NE.
    MovementBoneData* track(const std::string& animation, const std::string& movement, const std::string& bone) {
        AnimationData* data = manager_->getAnimationData(animation);
        MovementData* m = data ? data->getMovement(movement) : nullptr;
        return m ? m->getMovementBoneData(bone) : nullptr;
    }
};

TEST_F(ArmatureJson, OneFileEachRow) {
    // The skin entry leaves out "kX" and "cY" on purpose: the second row reads the defaults for
    // them. The other values mostly differ from one another, so that a mixed-up field shows.
    const std::string skinned = R"({"name":"b","x":3,"y":4,"kX":0.5,"kY":0.25,"cX":2,"cY":3,"display_data":[
        {"name":"i.png","displayType":0,"skin_data":[{"x":5,"y":6,"kY":0.5,"cX":2}]}]})";
    // The frames carry "dr" but no "fi", which is what separates the versions below. The first two
    // skews, 3.0 and -3.0, are 6 apart as numbers but only about 0.28 apart across the half turn.
    const std::string frames = R"({"name":"m","dr":20,"mov_bone_data":[{"name":"b","frame_data":[
        {"dr":5,"x":1,"y":2,"kX":3.0,"kY":3.0},{"dr":10,"kX":-3.0,"kY":-3.0},{"dr":3}]}]})";
    // A bare key with its array, not a whole object like the other fragments, because armatureFile
    // gets it as a separate last argument.
    const std::string contour = R"("texture_data":[{"name":"t","width":10,"height":20,"contour_data":[
        {"vertex":[{"x":1,"y":1},{"x":2,"y":2},{"x":3,"y":3}]}]}])";
    const std::string coloured = R"({"name":"b","color":{"a":10,"r":20,"g":30}})";

    struct Row {
        const char* what;
        std::string file;
        // Returns void because the ASSERT macros need that. A failed ASSERT leaves only the
        // lambda, so the rows after it still run.
        std::function<void()> check;
    };
    const Row rows[] = {
        {"content scale 2 doubles positions only",
         R"({"content_scale":2,)" + armatureFile("a", "1.1", skinned, frames).substr(1),
         [&] {
             // The file text had its opening brace cut off by substr(1) and a new one put in
             // front, so "content_scale" sits in the same object as the rest. Bone position (3, 4)
             // becomes (6, 8), while skew 0.5 and scale 2 stay.
             BoneData* b = bone("a", "b");
             ASSERT_NE(b, nullptr);
             EXPECT_FLOAT_EQ(b->x, 6);
             EXPECT_FLOAT_EQ(b->y, 8);
             EXPECT_FLOAT_EQ(b->skewX, 0.5f);
             EXPECT_FLOAT_EQ(b->scaleX, 2);
             // The cast gives null for another kind of display, and the assertion then stops the
             // row before skinData is read.
             auto* skin = dynamic_cast<SpriteDisplayData*>(b->getDisplayData(0));
             ASSERT_NE(skin, nullptr);
             EXPECT_FLOAT_EQ(skin->skinData.x, 10);
             EXPECT_FLOAT_EQ(skin->skinData.y, 12);
             EXPECT_FLOAT_EQ(skin->skinData.scaleX, 2);
             // Frames are scaled as well: the stored (1, 2) comes out as (2, 4), and the skew of
             // 3.0 stays.
             FrameData* f = track("a", "m", "b")->getFrameData(0);
             EXPECT_FLOAT_EQ(f->x, 2);
             EXPECT_FLOAT_EQ(f->y, 4);
             EXPECT_FLOAT_EQ(f->skewX, 3.0f);
         }},
        {"a skin without kX has skew 1, not 0",
         armatureFile("a", "1.1", skinned),
         [&] {
             auto* skin = dynamic_cast<SpriteDisplayData*>(bone("a", "b")->getDisplayData(0));
             ASSERT_NE(skin, nullptr);
             EXPECT_FLOAT_EQ(skin->skinData.skewX, 1.0f);
             EXPECT_FLOAT_EQ(skin->skinData.skewY, 0.5f);
             EXPECT_FLOAT_EQ(skin->skinData.scaleY, 1.0f);
         }},
        {"version 0.25: durations, one after another, closing copy",
         armatureFile("a", "0.25", R"({"name":"b"})", frames),
         [&] {
             MovementBoneData* t = track("a", "m", "b");
             ASSERT_NE(t, nullptr);
             ASSERT_EQ(t->frameList.size(), 4);
             // Each start is the sum of the durations before it: 0, then 5, then 5 + 10 = 15. The
             // closing copy stands at 15 + 3 = 18, which is also the length of the track, and
             // keeps the last frame's duration of 3.
             EXPECT_EQ(t->getFrameData(0)->frameIndex, 0);
             EXPECT_EQ(t->getFrameData(1)->frameIndex, 5);
             EXPECT_EQ(t->getFrameData(2)->frameIndex, 15);
             EXPECT_EQ(t->getFrameData(3)->frameIndex, 18);
             EXPECT_EQ(t->getFrameData(3)->duration, 3);
             EXPECT_FLOAT_EQ(t->duration, 18);
         }},
        {"version 0.5: skews unwrapped towards the next frame",
         armatureFile("a", "0.5", R"({"name":"b"})", frames),
         [&] {
             MovementBoneData* t = track("a", "m", "b");
             ASSERT_NE(t, nullptr);
             // From 3.0 to -3.0 is more than half a turn, so a full turn is taken off the earlier
             // frame: 3.0 - 6.283 = -3.283, which leaves about 0.28 to go. The skews are moved,
             // not the following frame.
             EXPECT_NEAR(t->getFrameData(0)->skewX, 3.0 - kTwoPi, 1e-5);
             EXPECT_NEAR(t->getFrameData(0)->skewY, 3.0 - kTwoPi, 1e-5);
             EXPECT_FLOAT_EQ(t->getFrameData(1)->skewX, -3.0f);
             EXPECT_EQ(t->frameList.size(), 3) << "no closing copy from 0.3 on";
             EXPECT_EQ(t->getFrameData(1)->frameIndex, 0) << "frame indexes come from \"fi\" from 0.3 on";
         }},
        {"version 1.0 keeps skews as stored",
         armatureFile("a", "1.0", R"({"name":"b"})", frames),
         [&] { EXPECT_FLOAT_EQ(track("a", "m", "b")->getFrameData(0)->skewX, 3.0f); }},
        {"contours come out reversed",
         armatureFile("a", "1.1", R"({"name":"b"})", "", contour),
         [&] {
             TextureData* t = manager_->getTextureData("t");
             ASSERT_NE(t, nullptr);
             ASSERT_EQ(t->contourDataList.size(), 1);
             // A reference into the manager's record, good only until the next row removes the
             // file.
             const auto& v = t->getContourData(0)->vertexList;
             ASSERT_EQ(v.size(), 3u);
             // The file lists the vertices as 1, 2, 3, so the first one out is 3 and the last is
             // 1.
             EXPECT_FLOAT_EQ(v[0].x, 3);
             EXPECT_FLOAT_EQ(v[2].x, 1);
             EXPECT_FLOAT_EQ(t->pivotX, 0) << "the JSON form's pivot default";
         }},
        {"colour is read from 1.1 on",
         armatureFile("a", "1.1", coloured),
         [&] {
             BoneData* b = bone("a", "b");
             EXPECT_TRUE(b->isUseColorInfo);
             EXPECT_EQ(b->a, 10);
             EXPECT_EQ(b->g, 30);
             EXPECT_EQ(b->b, 255) << "a missing channel is 255";
         }},
        {"colour is not read before 1.1",
         armatureFile("a", "1.0", coloured),
         [&] {
             // The same text as in the row before, with only the version changed. Alpha stays at
             // 255 although the file says 10, so the whole colour object is passed over.
             BoneData* b = bone("a", "b");
             EXPECT_FALSE(b->isUseColorInfo);
             EXPECT_EQ(b->a, 255);
         }},
        {"a byte order mark is skipped",
         "\xEF\xBB\xBF" + armatureFile("a", "1.1", coloured),
         [&] { EXPECT_NE(bone("a", "b"), nullptr); }},
        {"display kinds by number; an unknown number is an empty sprite record of that type",
         armatureFile("a", "1.1", R"({"name":"b","display_data":[{"displayType":1,"name":"n"},
             {"displayType":2,"plist":"p.plist","name":"x"},{"displayType":3,"name":"x"}]})"),
         [&] {
             BoneData* b = bone("a", "b");
             ASSERT_EQ(b->displayDataList.size(), 3);
             EXPECT_NE(dynamic_cast<ArmatureDisplayData*>(b->getDisplayData(0)), nullptr);
             EXPECT_EQ(b->getDisplayData(0)->displayName, "n");
             EXPECT_NE(dynamic_cast<ParticleDisplayData*>(b->getDisplayData(1)), nullptr);
             // The plist name is used here and not "name", with the folder of "dir/a.json" put in
             // front.
             EXPECT_EQ(b->getDisplayData(1)->displayName, "dir/p.plist") << "beside the file";
             EXPECT_NE(dynamic_cast<SpriteDisplayData*>(b->getDisplayData(2)), nullptr);
             // The number from the file is kept even though no kind matches it, but the name "x"
             // is not.
             EXPECT_EQ(b->getDisplayData(2)->displayType, 3);
             EXPECT_TRUE(b->getDisplayData(2)->displayName.empty());
         }},
        {"movement defaults; sc only with dr; frame blend and easing parameters",
         armatureFile("a", "1.1", R"({"name":"b"})", R"({"name":"m","sc":3,"lp":1,"mov_bone_data":[{"name":"b",
             "frame_data":[{"fi":4,"dr":9,"bd_src":1,"tweenFrame":false,"twEP":[0.5,"x",2],"evt":"hit"}]}]})"),
         [&] {
             MovementData* m = manager_->getAnimationData("a")->getMovement("m");
             // The file says "sc" 3, yet the scale stays at its default because the movement has
             // no "dr" beside it.
             EXPECT_FLOAT_EQ(m->scale, 1) << "no \"dr\"";
             EXPECT_FALSE(m->loop) << "only the literal true is true";
             FrameData* f = m->getMovementBoneData("b")->getFrameData(0);
             EXPECT_EQ(f->frameIndex, 4);
             EXPECT_EQ(f->duration, 1) << "\"dr\" is not read from 0.3 on";
             EXPECT_EQ(f->blendFunc.src, 1u);
             // The file gives only "bd_src", so the destination factor falls back to its default
             // by itself.
             EXPECT_EQ(f->blendFunc.dst, 0x303u);
             EXPECT_FALSE(f->isTween);
             EXPECT_EQ(f->eventName, "hit");
             // The entry that is not a number still takes up its slot, so 0.5 and 2 keep positions
             // 0 and 2 and the count is 3.
             ASSERT_EQ(f->easingParamCount, 3);
             EXPECT_FLOAT_EQ(f->easingParams[0], 0.5f);
             EXPECT_FLOAT_EQ(f->easingParams[1], 0) << "not a number";
             EXPECT_FLOAT_EQ(f->easingParams[2], 2);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // On the first pass nothing has been loaded under this path yet, so the call has to accept
        // that too.
        manager_->removeArmatureFileInfo("dir/a.json");
        load("dir/a.json", row.file);
        row.check();
    }
}

TEST_F(ArmatureJson, TextThatDoesNotParseRegistersNothing) {
    // The object for "a" is complete, but the array and the outer object are never closed. This
    // shows that nothing is registered from the part that could be read.
    load("bad.json", "{\"armature_data\":[{\"name\":\"a\"}");
    EXPECT_EQ(manager_->getArmatureData("a"), nullptr);
    // Looks at the whole manager, so it also depends on no records being left from an earlier
    // test.
    EXPECT_TRUE(manager_->getArmatureDatas().empty());
}

}  // namespace
}  // namespace wren::test
