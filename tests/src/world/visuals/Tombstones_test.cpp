// Tombstones of the units that died on the scene, collected by one tap, and the script
// calls of the remains screen.
#include "src/world/visuals/TombstoneController.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Kestrel/src/scene/Node2D.h"
#include "src/fight/grid/MapTransforms.h"
#include "src/state/battle/PickRemainsState.h"
#include "src/world/RemainsVisitor.h"
#include "tests/src/world/VisualsFixture.h"

namespace worldtest {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

TombstoneController& graves() { return *TombstoneController::instance(); }

class TombstonesTest : public VisualsTest {
protected:
    size_t placed(const char* type) { return graves().types().at(id(type))->placed.size(); }
    const std::vector<int32_t>& counts(const char* type) { return graves().types().at(id(type))->counts; }
};

// Deaths less than 1 apart share a tombstone; 1 apart or more get their own.
TEST_F(TombstonesTest, NearbyDeathsShareATombstone) {
    ASSERT_TRUE(graves().addTombstone({1.0f, 1.0f}, id("InfantryGrave"), 1));
    ASSERT_TRUE(graves().addTombstone({1.5f, 1.0f}, id("InfantryGrave"), 1));
    EXPECT_EQ(placed("InfantryGrave"), 1u);
    EXPECT_THAT(counts("InfantryGrave"), ElementsAre(2));
    ASSERT_TRUE(graves().addTombstone({2.0f, 1.0f}, id("InfantryGrave"), 1));
    EXPECT_THAT(counts("InfantryGrave"), ElementsAre(2, 1)) << "exactly 1 from the first";
    // Another type at the same point stands apart.
    ASSERT_TRUE(graves().addTombstone({1.0f, 1.0f}, id("ArcherGrave"), 1));
    EXPECT_EQ(placed("ArcherGrave"), 1u);
    const kestrel::ref_ptr<kestrel::Node2D> stone = graves().types().at(id("InfantryGrave"))->placed[0];
    EXPECT_EQ(stone->getParent(), kestrel::Kestrel::sceneMgr()->rootNode());
    EXPECT_EQ(stone->getWorldTransform().origin(), kestrel::Vector2F(1.0f, 1.0f));

    EXPECT_FALSE(graves().addTombstone({5, 5}, id("NoGrave"), 1)) << "an unknown type";
    EXPECT_FALSE(graves().addTombstone({5, 5}, id("InfantryGrave"), 2)) << "no orc file";
    EXPECT_FALSE(graves().addTombstone({5, 5}, id("InfantryGrave"), 7)) << "no file for an unknown race";
}

// One tap collects every tombstone of every type: the sums by type in ascending id, the
// nodes off the scene and kept for the next deaths, oldest first.
TEST_F(TombstonesTest, ATapCollectsEveryTombstone) {
    const uint32_t low = std::min(id("InfantryGrave"), id("ArcherGrave"));
    const uint32_t high = std::max(id("InfantryGrave"), id("ArcherGrave"));
    const char* highType = high == id("InfantryGrave") ? "InfantryGrave" : "ArcherGrave";
    graves().addTombstone({1.0f, 1.0f}, high, 1);
    graves().addTombstone({1.2f, 1.0f}, high, 1);
    graves().addTombstone({4.0f, 4.0f}, high, 1);
    const kestrel::ref_ptr<kestrel::Node2D> first = graves().types().at(high)->placed[0];
    const kestrel::ref_ptr<kestrel::Node2D> second = graves().types().at(high)->placed[1];

    EXPECT_FALSE(graves().hitTest({2.5f, 2.5f}));
    EXPECT_TRUE(graves().hitTest({4.25f, 3.8f})) << "inside the second's box";
    EXPECT_TRUE(graves().hitTest({4.3f, 4.3f})) << "on its edge";
    EXPECT_EQ(graves().collect(), "[{\"gd\":" + std::to_string(low) + ",\"nm\":0},{\"gd\":" + std::to_string(high) +
                                      ",\"nm\":3}]");
    EXPECT_EQ(placed(highType), 0u);
    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_FALSE(graves().hitTest({4.25f, 3.8f}));

    // The next death of the type stands on the oldest collected node, not a new file.
    folders_.writeBundle("datafiles/test/grave_mankind.x", "");
    ASSERT_TRUE(graves().addTombstone({8.0f, 8.0f}, high, 1));
    EXPECT_EQ(graves().types().at(high)->placed[0], first);
    EXPECT_EQ(first->getWorldTransform().origin(), kestrel::Vector2F(8.0f, 8.0f));
    ASSERT_TRUE(graves().addTombstone({12.0f, 8.0f}, high, 1));
    EXPECT_EQ(graves().types().at(high)->placed[1], second);
    EXPECT_FALSE(graves().addTombstone({16.0f, 8.0f}, high, 1)) << "no spare left, and the file no longer loads";

    graves().clear();
    EXPECT_EQ(graves().collect(), "") << "no types";
}

// A tombstone draws as the cell it lies on, without the odd-cell term: the cell of
// map (0, 0) is (-1, -1).
TEST_F(TombstonesTest, DrawOrderOfTheCellUnderneath) {
    const kestrel::Vector2F origin = cellToScene(0.0f, 0.0f);
    kestrel::Vector2F p = cellToScene(-0.5f, -0.5f);
    const kestrel::Vector2F back = (cellToScene(-1.0f, -1.0f) - origin) * 1e-3f;
    for (int i = 0; i < 1000 && (sceneToCell(p.x, p.y).x > 0.0f || sceneToCell(p.x, p.y).y > 0.0f); ++i) p = p + back;
    ASSERT_LE(sceneToCell(p.x, p.y).x, 0.0f);
    ASSERT_GT(sceneToCell(p.x, p.y).x, -0.01f);
    EXPECT_EQ(TombstoneController::drawOrderAt(p), 1640000);
    EXPECT_EQ(TombstoneController::drawOrderAt(cellToScene(10.0f, 10.0f)), 1599000 - 10000 - 400000);
    graves().addTombstone(p, id("InfantryGrave"), 1);
    EXPECT_EQ(graves().types().at(id("InfantryGrave"))->placed[0]->getZ(), 1640000);
}

// The pattern comes with a downloadable scene file: only its "%s" is replaced; any
// other "%" stays a character, and an over-long name is not loaded.
TEST_F(TombstonesTest, TheNodeFilePatternIsNoFormat) {
    struct Row {
        std::string pattern;
        int32_t race;
        std::string file;
    } rows[] = {
        {"graves/%s.x", 1, "graves/mankind.x"},
        {"graves/%s.x", 2, "graves/orc.x"},
        {"graves/%s.x", 0, "graves/.x"},
        {"graves/%d%n%s%s.x", 1, "graves/%d%nmankind%s.x"},
        {"graves/100%.x", 2, "graves/100%.x"},
        {std::string(120, 'a') + "%s.x", 1, ""},
        {std::string(113, 'a') + "%s.x", 2, std::string(113, 'a') + "orc.x"},
    };
    for (const Row& r : rows) EXPECT_EQ(TombstoneController::nodeFileFor(r.pattern, r.race), r.file) << r.pattern;
}

// The remains screen reaches the scripts' "PickRemains" table with itself as the
// visitor the scripts hand the remains to.
TEST_F(TombstonesTest, TheRemainsScreensScriptCalls) {
    auto* screen = new PickRemainsState(AppGame::instance(), "PickRemainsState", "LookPlayerState.ejson");
    EXPECT_FALSE(RemainsVisitor::pick(screen, 5)) << "no script function";
    RemainsVisitor::visitRemains(screen);
    run(R"(
        PickRemains = {}
        function PickRemains.visitRemains(visitor)
            visitor:onReceiveRemains(1, 4000000000, 3, -4, 5)
            calls[#calls + 1] = "remains"
        end
        function PickRemains.effect(visitor) calls[#calls + 1] = "effect" end
        function PickRemains.pick(visitor, id) calls[#calls + 1] = "pick " .. id; return id == 5 end)");
    RemainsVisitor::visitRemains(screen);
    // A collection for a building the world does not know is passed over.
    RemainsVisitor::effect(screen);
    EXPECT_TRUE(RemainsVisitor::pick(screen, 5));
    EXPECT_FALSE(RemainsVisitor::pick(screen, 6));
    EXPECT_THAT(calls(), ElementsAre("remains", "effect", "pick 5", "pick 6"));
    screen->release();
}

}  // namespace
}  // namespace worldtest
