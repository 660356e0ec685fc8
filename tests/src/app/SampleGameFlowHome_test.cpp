// The sample home base comes alive: booted as `skyfort` starts it, its villagers stroll
// about the base, drawn where they walk.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "src/fight/AgentRegistry.h"
#include "src/fight/grid/MapTransforms.h"
#include "src/fight/obj/agents/People.h"
#include "src/game/controller/GameController.h"
#include "src/world/objects/GameObject.h"
#include "tests/Kestrel/src/os/TestFolders.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/SampleGame.h"
#include "tests/support/SampleGameFlowTest.h"
#include "wren/ui/WidgetLookup.h"

namespace {

// The sample villager's body (scripts/world_sample.cpp).
constexpr wren::test::Color kVillagerColour{250, 90, 170, 255};

class SampleGameFlowHome : public skyfort::test::SampleGameFlowTest {
protected:

    // The villagers of the base.
    static std::vector<People*> villagers() {
        std::vector<People*> out;
        AgentRegistry::instance().villagers().forEach([&out](AgentObject* agent) {
            if (auto* villager = dynamic_cast<People*>(agent)) out.push_back(villager);
        });
        return out;
    }

    // Whether the frame shows the villager's colour on its body, a little above the
    // point it stands on.
    bool drawnWhereItStands(skyfort::test::SampleGame& game, const People& villager) const {
        const kestrel::Vector2F at = cellToScene(villager.position.x - 0.5f, villager.position.y - 0.5f);
        kestrel::Vector2F design;
        GameController::instance().toScreen(kestrel::Vector2F(at.x, at.y + 0.15f), design);
        wren::GLView* view = game.director->getOpenGLView();
        const wren::Rect& port = view->getViewPortRect();
        const int x = int(std::lround(design.x * view->getScaleX() + port.origin.x));
        const int y = int(std::lround(design.y * view->getScaleY() + port.origin.y));
        const wren::test::Color c = rgbaAt(x, y);
        const auto close = [](uint8_t a, uint8_t b) { return std::abs(int(a) - int(b)) <= 4; };
        return close(c.r, kVillagerColour.r) && close(c.g, kVillagerColour.g) && close(c.b, kVillagerColour.b);
    }
};

// Entering the home, two to five villagers come out, each shown and strolling: over
// four seconds they move, and the frame draws them where they stand.
TEST_F(SampleGameFlowHome, VillagersStrollAboutTheBase) {
    skyfort::test::SampleGame game(kestrel::test::TestFolders::get().writable());
    ASSERT_TRUE(game.started) << "the sample game did not start";
    game.watch();  // its pixels are read
    ASSERT_NE(game.reachHome(), nullptr) << "no home screen";
    // The notice board and the login reward open over the base: closed.
    for (const auto& [name, button] : {std::pair{"GameActivityNoticeState", "Button_6"}, std::pair{"GameActivityState", "close"}}) {
        BaseAppState* screen = game.app->findState(name);
        if (!screen || !screen->isActive()) continue;
        wren::ui::Widget* widget = wren::ui::findWidgetByName(screen->root(), button);
        ASSERT_NE(widget, nullptr) << name;
        const wren::Size size = widget->getContentSize();
        const wren::Vec2 centre = widget->convertToWorldSpace(wren::Vec2(size.width / 2, size.height / 2));
        wren::GLView* view = game.director->getOpenGLView();
        const wren::Rect& port = view->getViewPortRect();
        const float x = centre.x * view->getScaleX() + port.origin.x;
        const float y = view->getFrameSize().height - (centre.y * view->getScaleY() + port.origin.y);
        const intptr_t finger = 1;
        view->handleTouchesBegin(1, &finger, &x, &y);
        game.frame();
        view->handleTouchesEnd(1, &finger, &x, &y);
        for (int i = 0; i < 30; ++i) game.frame();
        EXPECT_FALSE(screen->isActive()) << name << " stays open";
    }

    const std::vector<People*> walkers = villagers();
    ASSERT_GE(walkers.size(), 2u);
    ASSERT_LE(walkers.size(), 5u);
    std::vector<XPoint<float>> from;
    for (const People* v : walkers) {
        EXPECT_EQ(v->visible, 1);
        ASSERT_NE(v->gameObject, nullptr);
        from.push_back(v->position);
    }
    for (int i = 0; i < 240; ++i) game.frame();
    float moved = 0.0f;
    int drawn = 0;
    for (size_t i = 0; i < walkers.size(); ++i) {
        moved += std::abs(walkers[i]->position.x - from[i].x) + std::abs(walkers[i]->position.y - from[i].y);
        if (drawnWhereItStands(game, *walkers[i])) ++drawn;
    }
    EXPECT_GT(moved, 1.5f) << "the villagers stand still";
    EXPECT_GE(drawn, 1) << "no villager drawn where it stands";
}

}  // namespace
