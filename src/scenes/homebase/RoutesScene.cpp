/*
 * Puts two air-ship routes on the home base and launches them. The first goes through the route
 * controller's drawing calls, the second is written straight into its route as a record. Both are
 * bound before the launch, which needs the fight model running. In fixed-step runs ticks_ drives
 * the fight and the layer, and shutdownBase() undoes the routes and the fight state before the
 * base itself goes.
 */
#include "src/scenes/homebase/RoutesScene.h"

#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/common/TimeSystem.h"
#include "Kestrel/src/scene/SceneManager.h"
#include "src/fight/FightModel.h"
#include "src/fight/grid/MapTransforms.h"
#include "src/game/controller/GameController.h"
#include "src/game/controller/routes/RouteController.h"
#include "src/game/controller/routes/SplineRoute.h"
#include "src/scenes/KestrelScene.h"
#include "src/ui/ArrowAirShip.h"
#include "src/world/GameWorld.h"
#include "wren/nodes/SpriteFrameCache.h"
#include "wren/ui/ImageView.h"
#include "wren/ui/Layout.h"

namespace {

// Above the base's operation bar.
constexpr int kArrowsZOrder = 100;

}  // namespace

const std::vector<kestrel::Vector2F>& RoutesScene::stroke() {
    static const std::vector<kestrel::Vector2F> cells = {
        {4.0f, 30.0f}, {5.0f, 29.0f}, {6.0f, 28.0f}, {7.0f, 27.0f}, {8.0f, 26.0f}, {9.0f, 25.0f}, {10.0f, 24.0f},
    };
    return cells;
}

RoutesScene* RoutesScene::create(bool fixedStep) {
    auto* scene = new RoutesScene();
    if (!scene->initRoutes(fixedStep)) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

bool RoutesScene::initRoutes(bool fixedStep) {
    if (!initBase(fixedStep)) return false;
    fixedStep_ = fixedStep;
    RouteController& routes = GameController::instance().routeController();
    routes.bindRoute(uint32_t(GameWorld::instance().race()), 0);
    // The drawing calls below name no route, so one has to be selected before the stroke begins.
    routes.selectRoute(0);
    routes.startState(1);
    routes.beginDraw();
    for (const kestrel::Vector2F& cell : stroke()) routes.addDrawPoint(cellToScene(cell.x, cell.y));
    // The finger lifts where it last was: the last cell has already been added as a draw point.
    routes.endDraw(cellToScene(stroke().back().x, stroke().back().y));
    addFarRoute();
    makeArrows();
    // Launched as the battle launches its routes: the ship is made and flies at once.
    FightModel::instance().setState(FightModel::kStateRunning);
    routes.startState(4);
    routes.translateShips(1.0f, -1, 0);
    if (fixedStep_) {
        kestrel::SceneManager* manager = KestrelScene::layerScene();
        // The base took the fight model's own timer away in fixed-step runs, so this is what moves
        // the fight. It is added before the layer's tick: at 120 ms both the 60 ms and the 40 ms
        // tick fall due.
        ticks_.add(kFightTickMs, [] { FightModel::instance().onTimer(kFightTickMs); });
        ticks_.add(kestrel::SceneManager::kTickMs, [manager] { manager->onTimer(kestrel::SceneManager::kTickMs); });
    }
    return true;
}

void RoutesScene::addFarRoute() {
    RouteController& routes = GameController::instance().routeController();
    const int32_t index = routes.bindRoute(uint32_t(GameWorld::instance().race()), 0);
    if (index < 0) return;
    // Scene points every 0.4 units or so, as drawing samples them, toward the base.
    RouteRecord record;
    const kestrel::Vector2F to(kFarShipX - 12.0f, kFarShipY);
    // 31 points in 30 equal steps: i = 0 gives x 26, i = 15 gives 20 and i = 30 gives 14, with y
    // staying at 2.
    for (int i = 0; i <= 30; ++i) record.points.emplace_back(kFarShipX + (to.x - kFarShipX) * float(i) / 30.0f, kFarShipY);
    routes.routes()[size_t(index)]->readRecord(record);
}

void RoutesScene::makeArrows() {
    wren::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kArrowSheet);
    wren::ui::Layout* box = wren::ui::Layout::create();
    wren::ui::ImageView* arrow = wren::ui::ImageView::create(kArrowFrame, wren::ui::Widget::TextureResType::PLIST);
    if (!box || !arrow) return;
    box->setName("arrow_airship");
    box->setContentSize(wren::Size(60, 60));
    arrow->setName("arrow");
    // Without this the picture's own size would win over the 40 x 24 set next.
    arrow->ignoreContentAdaptWithSize(false);
    arrow->setContentSize(wren::Size(40, 24));
    box->addChild(arrow);
    addChild(box, kArrowsZOrder);
    arrows_ = std::make_unique<ArrowAirShip>(box);
}

void RoutesScene::update(float dt) {
    if (!isUp()) return;
    if (fixedStep_) {
        // Replaces the base's update instead of adding to it, since ticks_ already holds the
        // layer's tick and the layer would otherwise be stepped twice.
        ticks_.advanceFrame();
    } else {
        BaseScene::update(dt);
    }
}

// Also reached from initBase() when it fails halfway, before any route or arrow is made. The
// base's part comes last, because it destroys the controller whose routes are cleaned up here.
void RoutesScene::shutdownBase() {
    if (!isUp()) return;
    arrows_.reset();
    RouteController& routes = GameController::instance().routeController();
    routes.cleanUp();
    routes.unBindRoute(-1);
    FightModel::instance().reset();
    FightModel::instance().setState(FightModel::kStateIdle);
    BaseScene::shutdownBase();
}

// By the time the base's destructor runs, its call no longer reaches this class's shutdownBase(),
// so it has to be made here.
RoutesScene::~RoutesScene() { shutdownBase(); }
