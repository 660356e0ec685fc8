/*
 * Loads armature data in the binary layout and checks the records it leaves in the data manager.
 * One test compares text dumps of the records from a JSON source with those from its binary twin,
 * plain and compressed. Another encodes small JSON texts member by member and looks up single
 * records, to pin down what the binary reader does by position or by default. File names are
 * reused, so each load is preceded by a removal of the records from the load before.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/support/BinaryLayoutEncoder.h"
#include "tests/wren/armature/ArmatureFixture.h"
#include "tests/wren/armature/RecordDump.h"
#include "wren/armature/DataReaderHelper.h"
#include "wren/armature/Datas.h"

namespace wren::test {
namespace {

using namespace wrenkit;

class ArmatureBinary : public ArmatureTest {
protected:
    // What the manager holds after loading `bytes` alone under `name`.
    std::string decode(const std::string& name, const std::string& bytes) {
        manager_->removeArmatureFileInfo(name);
        load(name, bytes);
        // The dump covers the whole manager, so it describes this file only because no other is
        // loaded at the time.
        std::string dump = dumpRecords(*manager_);
        // The twins define records of the same names; removing them here keeps one decoding from
        // showing up in the next dump.
        manager_->removeArmatureFileInfo(name);
        return dump;
    }
    BoneData* bone(const std::string& armature, const std::string& name) {
        ArmatureData* data = manager_->getArmatureData(armature);
        // A missing armature gives null like a missing bone, so an assertion on the result covers
        // both.
        return data ? data->getBoneData(name) : nullptr;
    }
};

TEST_F(ArmatureBinary, TwinDecodesToTheRecordsOfItsJsonSource) {
    // The versions lie on both sides of 0.3, from which on key frames are relative to the rest
    // pose.
    for (const char* version : {"0.25", "0.5", "1.1"}) {
        SCOPED_TRACE(version);
        const std::string json = heroArmatureJson(version);
        const std::string fromJson = decode("hero/hero.ejson", json);
        // Guards the comparison: two empty dumps would be equal as well.
        ASSERT_NE(fromJson.find("armature hero"), std::string::npos);
        // The twin lies in the same folder as its source, because the folder becomes part of the
        // plist names in the records.
        EXPECT_EQ(decode("hero/hero.lbin", armatureBinary(json)), fromJson);
        EXPECT_EQ(decode("hero/hero.lbin", armatureBinary(json, true)), fromJson) << "compressed";
    }
}

// Where the binary form reads otherwise than the JSON one, and the positions it reads
// that a downloaded file may not have.
TEST_F(ArmatureBinary, DifferencesAndMissingPositions) {
    struct Row {
        const char* what;
        std::string json;  // encoded as written: member order as given
        std::function<void()> check;
    };
    // Stands as the fourth member in the row on positions, which is where the reader looks for the
    // bones.
    const std::string bones = R"([{"name":"b","display_data":[{"name":"i.png","displayType":0}]}])";
    const Row rows[] = {
        {"a texture without pX keeps the pivot 0.5",
         R"({"texture_data":[{"name":"t","width":4,"pY":0.25}]})",
         [&] {
             ASSERT_NE(manager_->getTextureData("t"), nullptr);
             EXPECT_FLOAT_EQ(manager_->getTextureData("t")->pivotX, 0.5f);
             EXPECT_FLOAT_EQ(manager_->getTextureData("t")->pivotY, 0.25f);
         }},
        {"lp and tweenFrame are true only without a text or with 1",
         R"({"armature_data":[{"s":"","version":"1.1","name":"a","bone_data":[{"name":"b"}]}],
             "animation_data":[{"name":"a","mov_data":[{"name":"m","lp":"true","mov_bone_data":[{"name":"b",
             "frame_data":[{"tweenFrame":"true"},{"tweenFrame":"1"},{"tweenFrame":""}]}]},
             {"name":"n","lp":"1"},{"name":"o","lp":""}]}]})",
         [&] {
             AnimationData* animation = manager_->getAnimationData("a");
             ASSERT_NE(animation, nullptr);
             // The text "true" counts as false here; only "1" and the empty text, as in "n" and
             // "o", give true.
             EXPECT_FALSE(animation->getMovement("m")->loop);
             EXPECT_TRUE(animation->getMovement("n")->loop);
             EXPECT_TRUE(animation->getMovement("o")->loop);
             // The three key frames go through the same rule for tweenFrame, in the order "true",
             // "1", empty.
             MovementBoneData* track = animation->getMovement("m")->getMovementBoneData("b");
             EXPECT_FALSE(track->getFrameData(0)->isTween);
             EXPECT_TRUE(track->getFrameData(1)->isTween);
             EXPECT_TRUE(track->getFrameData(2)->isTween);
         }},
        {"armature members are read by position, not by key",
         R"({"armature_data":[{"version":"1.1","name":"a","s":"","bone_data":)" + bones + "}]}",
         [&] {
             // The other rows give s, version, name and bone_data in that order. Here s comes
             // third, so the reader takes "a" for the version and the empty text for the name,
             // while the bones still sit at position 3.
             EXPECT_EQ(manager_->getArmatureData("a"), nullptr);
             ArmatureData* wrong = manager_->getArmatureData("");
             ASSERT_NE(wrong, nullptr) << "member 2 has no text: no name";
             EXPECT_FLOAT_EQ(wrong->dataVersion, 0) << "member 1 (\"a\") is taken as the version";
             EXPECT_NE(wrong->getBoneData("b"), nullptr) << "member 3 holds the bones";
         }},
        {"an armature of one member keeps its defaults",
         R"({"armature_data":[{"s":""}]})",
         [&] {
             ArmatureData* a = manager_->getArmatureData("");
             ASSERT_NE(a, nullptr);
             // The default 0.1 shows that no version was read at all; a text that is no number
             // gives 0, as in the row above.
             EXPECT_FLOAT_EQ(a->dataVersion, 0.1f);
             EXPECT_TRUE(a->boneDataDic.empty());
         }},
        {"a display whose member 1 is not displayType is skipped; one member is not enough",
         R"({"armature_data":[{"s":"","version":"1.1","name":"a","bone_data":[{"name":"b","display_data":[
             {"displayType":1,"name":"x"},{"name":"only"},{"name":"g","displayType":1},
             {"name":"p","displayType":2,"plist":"p.plist"},{"name":"s.png","displayType":0}]}]}]})",
         [&] {
             BoneData* b = bone("a", "b");
             ASSERT_NE(b, nullptr);
             // Of the five entries the first has "name" as member 1 and the second has no member
             // 1. The other three close up to indexes 0 to 2, without gaps for the skipped ones.
             ASSERT_EQ(b->displayDataList.size(), 3);
             EXPECT_EQ(b->getDisplayData(0)->displayName, "g");
             // For a particle display the plist replaces the name "p", with the folder of the
             // loaded file put in front.
             EXPECT_EQ(b->getDisplayData(1)->displayName, "dir/p.plist");
             EXPECT_EQ(b->getDisplayData(2)->displayName, "s.png");
             auto* skin = dynamic_cast<SpriteDisplayData*>(b->getDisplayData(2));
             ASSERT_NE(skin, nullptr);
             EXPECT_FLOAT_EQ(skin->skinData.scaleX, 1) << "no skin_data member: defaults";
             EXPECT_FLOAT_EQ(skin->skinData.skewX, 0);
         }},
        {"contour points of one member take 0 for y",
         R"({"texture_data":[{"name":"t","contour_data":[{"vertex":[[7],[1,2]]}]}]})",
         [&] {
             const auto& v = manager_->getTextureData("t")->getContourData(0)->vertexList;
             ASSERT_EQ(v.size(), 2u);
             // Points are stored last one first, so [1,2] comes before [7], whose missing y
             // becomes 0.
             EXPECT_EQ(v[0], Vec2(1, 2));
             EXPECT_EQ(v[1], Vec2(7, 0));
         }},
        {"a colour object of other than four members sets the flag only",
         R"({"armature_data":[{"s":"","version":"1.1","name":"a","bone_data":[
             {"name":"b","color":{"a":1,"r":2}},{"name":"c","color":{"a":1,"r":2,"g":3,"b":4}}]}]})",
         [&] {
             EXPECT_TRUE(bone("a", "b")->isUseColorInfo);
             // The colour object has two members, so even the alpha of 1 it does give is not
             // taken, and the default 255 stays.
             EXPECT_EQ(bone("a", "b")->a, 255);
             EXPECT_EQ(bone("a", "c")->b, 4);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        manager_->removeArmatureFileInfo("dir/a.lbin");
        // The encoder keeps the member order of the text, which the rows on positions depend on.
        load("dir/a.lbin", encodeBinaryLayout(row.json));
        row.check();
    }
}

TEST_F(ArmatureBinary, BytesThatAreNoContainerAreNotRecordedAsLoaded) {
    load("x.lbin", std::string(200, '\x01'));
    EXPECT_TRUE(manager_->getArmatureDatas().empty());
    EXPECT_TRUE(manager_->getTextureDatas().empty());
    // The manager being empty is not enough: the name must not be listed as loaded either, though
    // the load call itself went through.
    EXPECT_FALSE(DataReaderHelper::getInstance()->isLoaded("x.lbin"));
}

}  // namespace
}  // namespace wren::test
