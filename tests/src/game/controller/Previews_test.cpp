/*
 * Checks which nodes NodeUICuller leaves out of a preview, and how the controller scales and
 * reuses the node that carries a preview inside a widget. The culler's flag picks between the
 * rules for a building and for anything else. The first two tests set that flag by hand, while the
 * last lets addNodeToWidget set it from its bool argument.
 */
#include <gtest/gtest.h>

#include "tests/src/game/controller/HomeFixture.h"
#include "wren/ui/ImageView.h"

namespace hometest {
namespace {

kestrel::ref_ptr<kestrel::Node2D> node(const std::string& name, int kind = kestrel::Node2D::KIND_NODE) {
    return kestrel::Kestrel::sceneMgr()->createNode2D(name, kind);
}

// What a preview leaves out: for a building (flag set) only its town-hall text and
// boost marks, for anything else every state mark.
TEST_F(HomeTest, PreviewsCullTheSceneOnlyMarks) {
    NodeUICuller culler;
    const struct {
        const char* name;
        bool building, spell;
    } rows[] = {
        {"townhall_text", true, false}, {"boost", true, true},   {"collect", false, true},
        {"work", false, true},         {"destroyed", false, true}, {"trigger", false, true},
        {"active", false, true},       {"active_ani", false, true}, {"roof", false, false},
    };
    for (const auto& r : rows) {
        const auto n = node(r.name);
        culler.flag = true;
        EXPECT_EQ(culler.cull(n.get()), r.building) << r.name << " of a building";
        culler.flag = false;
        EXPECT_EQ(culler.cull(n.get()), r.spell) << r.name << " of a spell";
    }
    // A roof node passes under both flag values above, so here only its invisibility can get it
    // culled.
    const auto hidden = node("roof");
    hidden->setVisible(false);
    EXPECT_TRUE(culler.cull(hidden.get()));
    EXPECT_TRUE(culler.cull(node("bar", kestrel::Node2D::KIND_PROGRESS).get()));
}

TEST_F(HomeTest, OfASixteenWayHouseOnlyTheFrontViewDraws) {
    NodeUICuller culler;
    // Sixteen children count as the views of one house, so with the flag off 15 are culled and 1
    // draws. Fifteen children miss that rule and all of them draw.
    for (const size_t directions : {16u, 15u}) {
        const auto house = node("house");
        for (size_t d = 1; d <= directions; ++d) house->addChild(node(std::to_string(d)).get());
        int drawn = 0;
        for (const auto& child : house->children()) drawn += culler.cull(child.get()) ? 0 : 1;
        EXPECT_EQ(drawn, directions == 16 ? 1 : 15) << directions;
        culler.flag = true;
        drawn = 0;
        for (const auto& child : house->children()) drawn += culler.cull(child.get()) ? 0 : 1;
        EXPECT_EQ(drawn, int(directions)) << "a building's own view draws whole";
        // Without this reset the 15-child pass would start under the building rule, where
        // everything draws anyway, and would prove nothing.
        culler.flag = false;
    }
}

TEST_F(HomeTest, TheTownHallPreviewIsDrawnLarger) {
    auto* widget = wren::ui::ImageView::create();
    app_->getScene()->addChild(widget);
    const auto hall = node("TownHall");
    const auto other = node("Tower");
    controller().addNodeToWidget(widget, hall.get(), false, 0.5f);
    ASSERT_EQ(controller().widgetNodeCount(), 1u);
    // Taken before the second call, so that the new scale showing up on this same pointer proves
    // the reuse.
    wren::Node* wrapper = widget->getVirtualRenderer()->getChildren().back();
    // The town hall gets 1.8 in spite of the 0.5 passed in, whereas the tower below keeps its 0.5.
    EXPECT_FLOAT_EQ(wrapper->getScale(), 1.8f);
    EXPECT_TRUE(controller().culler().flag) << "a building's preview";
    controller().addNodeToWidget(widget, other.get(), true, 0.5f);
    EXPECT_EQ(controller().widgetNodeCount(), 1u) << "the widget's wrapper is reused";
    EXPECT_FLOAT_EQ(wrapper->getScale(), 0.5f);
    EXPECT_FALSE(controller().culler().flag);
    controller().clearWidgetNodes();
    EXPECT_EQ(controller().widgetNodeCount(), 0u);
    EXPECT_EQ(wrapper->getParent(), nullptr);
}

}  // namespace
}  // namespace hometest
