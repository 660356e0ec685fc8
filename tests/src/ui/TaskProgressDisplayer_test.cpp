// The task bar over a building: where it hangs, what the task scripts fill in, its
// header, and what it gives back.
#include "src/ui/TaskProgressDisplayer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/scene/ImageNode.h"
#include "Kestrel/src/scene/ProgressNode.h"
#include "Kestrel/src/scene/StaticTextNode.h"
#include "Kestrel/src/scene/TransformUnit.h"
#include "src/data/Race.h"
#include "src/ui/FormatHelpers.h"
#include "src/world/SceneCreator.h"
#include "src/world/WorldConstants.h"
#include "src/world/objects/GameObject.h"
#include "src/world/visuals/SceneIconMan.h"
#include "tests/src/world/VisualsFixture.h"

namespace worldtest {
namespace {

using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

constexpr int kBars = 2;

class TaskBarTest : public WorldSceneTest {
protected:
    void SetUp() override {
        WorldSceneTest::SetUp();
        if (IsSkipped()) return;
        const auto put = [&](const std::string& name, const std::string& bytes) {
            ASSERT_TRUE(folders_.writeBundle(name, bytes)) << name;
        };
        put("datafiles/test/white.png", kestrel::test::solidPng(4, 4, 255, 255, 255));
        // Two icons side by side and the header's background below them.
        put("datafiles/texture/mankind_icon.xml",
            "<TextureAtlas imagePath='datafiles/test/white.png' width='4' height='4'>"
            "<i n='headerbg' x='0' y='2' w='4' h='2'/><i n='TaskBuild' x='0' y='0' w='2' h='2'/>"
            "<i n='TaskTrain' x='2' y='0' w='2' h='2'/></TextureAtlas>");
        put("datafiles/language/ENG.mlt", skyfort::test::languageFile({{"TID_MAIN_TIME_DAY", "d"},
                                                                       {"TID_MAIN_TIME_HOUR", "h"},
                                                                       {"TID_MAIN_TIME_MINUTE", "m"},
                                                                       {"TID_MAIN_TIME_SECOND", "s"}}));
        // A body whose box reaches 0.3 above its node.
        put("datafiles/test/low.x", "<n t='scene2d.sprite' id='body'><sprite v0='-0.5, -0.1' v1='-0.5, 0.3' "
                                    "v2='0.5, 0.3' v3='0.5, -0.1'/></n>");
        startWorld(scene());
        ASSERT_TRUE(kestrel::Kestrel::setLanguage("ENG"));
        clearWordCaches();
        SceneIconMan::instance()->findIcon(0, RACE_COUNT);
    }
    void TearDown() override {
        clearWordCaches();
        SceneIconMan::instance()->findIcon(0, RACE_COUNT);
        WorldSceneTest::TearDown();
    }

    // Two building bars 1.2 x 0.2, and two labels of the time pool.
    static std::string scene() {
        return "<Scene root='world'><Camera position='0,0,16' target='0,0,0' fov='60'/>"
               "<BuildingProBar id='buildbar' num='" + std::to_string(kBars) +
               "' size='1.2, 0.2' image='datafiles/test/white.png' texSize='4, 4'>"
               "<BackTexCoord value='0, 0, 4, 2'/><ProgressTexCoord value='0, 2, 4, 4'/></BuildingProBar>"
               "<TextList><t type='2' num='2' size='20'/></TextList></Scene>";
    }
    SceneCreator& creator() { return *GameWorld::instance().sceneCreator(); }
    // A plain node under the scene's root, standing for a building's.
    kestrel::Node2D* building() {
        kestrel::ref_ptr<kestrel::Node2D> node = manager_->createNode2D("building", kestrel::Node2D::KIND_NODE);
        manager_->rootNode()->addChild(node.get());
        return node.get();
    }
    static uint32_t icon(const char* name) { return kestrel::HashString(name).id(); }
    static std::string logOf(const std::function<void()>& action) {
        kestrel::Logger::instance()->setEnabled(true);
        ::testing::internal::CaptureStderr();
        action();
        return ::testing::internal::GetCapturedStderr();
    }

    kestrel::ref_ptr<TaskProgressDisplayer> display_{new TaskProgressDisplayer()};
};

// The bar borrows a bar and a time label under the node; the scripts fill it, a
// fraction outside 0 to 1 held there with a warning at each call, and the time shown
// in at most two units.
TEST_F(TaskBarTest, TheScriptsFillTheBar) {
    kestrel::Node2D* node = building();
    display_->attachToNode(node, {0.5f, 1.5f});
    ASSERT_NE(display_->bar(), nullptr);
    ASSERT_NE(display_->timeText(), nullptr);
    EXPECT_EQ(display_->parent(), node);
    EXPECT_EQ(display_->bar()->getParent(), node);
    EXPECT_EQ(display_->bar()->getLayer(), RL_SKY1);
    EXPECT_EQ(display_->bar()->getCenter().y, 1.5f);
    EXPECT_EQ(display_->bar()->getPercent(), 0.0f);
    EXPECT_EQ(display_->timeText()->getParent(), node);
    EXPECT_EQ(display_->timeText()->getLayer(), RL_SKY2);
    EXPECT_EQ(display_->timeText()->getText(), "");
    EXPECT_EQ(display_->timeText()->getPosition().x, 0.5f) << "on the bar's middle";
    EXPECT_EQ(display_->timeText()->getPosition().y, 1.5f);
    EXPECT_EQ(creator().freeProgressBars(), size_t(kBars - 1));
    EXPECT_EQ(creator().textPoolSize(TaskProgressDisplayer::kTimeTextPool), 1);

    struct Case {
        uint32_t seconds;
        float fraction;
        float shown;
        const char* text;
        const char* warning;
    } cases[] = {
        {3661, 0.5f, 0.5f, "1h1m", nullptr},
        {86401, 1.5f, 1.0f, "1d1s", "notifyTaskRunning pro > 1.0f. "},
        {86401, 1.5f, 1.0f, "1d1s", "notifyTaskRunning pro > 1.0f. "},
        {59, -0.2f, 0.0f, "59s", "notifyTaskRunning pro < 0.0f. "},
        {0, 1.0f, 1.0f, "0s", nullptr},
    };
    for (const Case& c : cases) {
        const std::string log = logOf([&] { display_->notifyTaskRunning(c.seconds, c.fraction); });
        EXPECT_FLOAT_EQ(display_->bar()->getPercent(), c.shown) << c.seconds;
        EXPECT_EQ(display_->timeText()->getText(), c.text) << c.seconds;
        if (c.warning) {
            EXPECT_THAT(log, HasSubstr("TaskProgressDisplayer"));
            EXPECT_THAT(log, HasSubstr(c.warning)) << c.seconds;
        } else {
            EXPECT_THAT(log, Not(HasSubstr("notifyTaskRunning"))) << c.seconds;
        }
    }
    kestrel::Logger::instance()->setEnabled(false);

    display_->detach();
    EXPECT_EQ(display_->parent(), nullptr);
    EXPECT_EQ(display_->bar(), nullptr);
    EXPECT_EQ(display_->timeText(), nullptr);
    EXPECT_EQ(creator().freeProgressBars(), size_t(kBars));
    EXPECT_EQ(creator().textPoolSize(TaskProgressDisplayer::kTimeTextPool), 2);
    EXPECT_TRUE(node->children().empty());
}

// The header goes at the top of the bar's left end, 0.2 further left; a second header
// takes the same nodes with another icon; 0 changes nothing, and an icon the atlas
// lacks shows none.
TEST_F(TaskBarTest, TheHeaderIsMadeOnceAndKept) {
    kestrel::Node2D* first = building();
    display_->newHeader(icon("TaskBuild"));
    EXPECT_EQ(display_->headerBg(), nullptr) << "not while detached";
    display_->attachToNode(first, {0.0f, 1.0f});
    display_->newHeader(0);
    EXPECT_EQ(display_->headerBg(), nullptr);

    display_->newHeader(icon("TaskBuild"));
    kestrel::ImageNode* bg = display_->headerBg();
    kestrel::ImageNode* picture = display_->icon();
    ASSERT_NE(bg, nullptr);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(bg->getParent(), first);
    EXPECT_EQ(picture->getParent(), bg);
    EXPECT_EQ(bg->getLayer(), RL_SKY1);
    EXPECT_EQ(bg->getVertexNum(), 6);
    const kestrel::Vector2F* at = display_->headerUnit()->getTranslate();
    EXPECT_FLOAT_EQ(at->x, -(0.6f + 0.2f));
    EXPECT_FLOAT_EQ(at->y, 1.0f + 0.1f);
    // The background's picture is the shared "headerbg", the icon the task's.
    EXPECT_FLOAT_EQ(bg->texcoords()[0].y, 0.5f);
    EXPECT_FLOAT_EQ(picture->texcoords()[1].x, 0.5f);
    EXPECT_TRUE(picture->getVisible());

    display_->newHeader(icon("TaskTrain"));
    EXPECT_EQ(display_->headerBg(), bg);
    EXPECT_EQ(display_->icon(), picture);
    EXPECT_FLOAT_EQ(picture->texcoords()[1].x, 1.0f) << "the other icon";
    EXPECT_EQ(bg->childCount(), 1u);
    display_->newHeader(icon("NoSuchTask"));
    EXPECT_FALSE(picture->getVisible());

    // Detached and lent to another building, the header waits for the next one.
    display_->detach();
    EXPECT_EQ(bg->getParent(), nullptr);
    EXPECT_EQ(picture->getParent(), nullptr);
    kestrel::Node2D* second = building();
    display_->attachToNode(second, {0.0f, 2.0f});
    EXPECT_EQ(bg->getParent(), nullptr);
    display_->newHeader(icon("TaskTrain"));
    EXPECT_EQ(display_->headerBg(), bg);
    EXPECT_EQ(bg->getParent(), second);
    EXPECT_EQ(picture->getParent(), bg);
    EXPECT_TRUE(picture->getVisible());
    EXPECT_FLOAT_EQ(display_->headerUnit()->getTranslate()->y, 2.1f);
    EXPECT_TRUE(first->children().empty());
}

// Over a building the bar stands at its box's top, at least 0.4 above its node (a
// lower top is raised by 0.4); without a node nothing happens.
TEST_F(TaskBarTest, OverABuilding) {
    GameObject* low = MapSeralizer::instance().newBuilding(1, id("Tower"), 0, 0, 10, 10, false);
    ASSERT_NE(low, nullptr);
    ASSERT_NE(low->node(), nullptr);
    low->addBody(manager_->createNode2D("datafiles/test/low.x").get());
    display_->attachToObject(low);
    ASSERT_NE(display_->bar(), nullptr);
    EXPECT_NEAR(display_->bar()->getCenter().y, 0.7f, 1e-5f) << "a top 0.3 above the node";
    display_->detach();

    GameObject* tall = MapSeralizer::instance().newBuilding(1, id("Tower"), 0, 0, 20, 20, false);
    display_->attachToObject(tall);
    ASSERT_NE(display_->bar(), nullptr);
    EXPECT_NEAR(display_->bar()->getCenter().y, 0.75f, 1e-5f) << "the footprint's box: three cells";
    display_->detach();

    display_->attachToObject(nullptr);
    EXPECT_EQ(display_->parent(), nullptr);
}

// With the pool empty the bar stays detached, and what the scripts call does nothing.
TEST_F(TaskBarTest, AnEmptyPoolLeavesItDetached) {
    std::vector<kestrel::ref_ptr<TaskProgressDisplayer>> others;
    for (int i = 0; i < kBars; ++i) {
        others.emplace_back(new TaskProgressDisplayer());
        others.back()->attachToNode(building(), {0.0f, 1.0f});
        ASSERT_NE(others.back()->bar(), nullptr);
    }
    kestrel::Node2D* node = building();
    display_->attachToNode(node, {0.0f, 1.0f});
    EXPECT_EQ(display_->bar(), nullptr);
    EXPECT_EQ(display_->parent(), nullptr);
    EXPECT_TRUE(node->children().empty()) << "no label either";
    display_->notifyTaskRunning(10, 0.5f);
    display_->newHeader(icon("TaskBuild"));
    EXPECT_EQ(display_->headerBg(), nullptr);
    display_->detach();
    EXPECT_EQ(creator().freeProgressBars(), 0u);
    for (auto& other : others) other->detach();
    EXPECT_EQ(creator().freeProgressBars(), size_t(kBars));
}

}  // namespace
}  // namespace worldtest
