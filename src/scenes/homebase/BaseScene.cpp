#include "src/scenes/homebase/BaseScene.h"

#include <vector>

#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/common/TimeSystem.h"
#include "Kestrel/src/scene/AnimationLib.h"
#include "Kestrel/src/scene/SceneManager.h"
#include "Kestrel/src/scene/SpriteNode.h"
#include "Kestrel/src/scene/TextureMan.h"
#include "Kestrel/src/script/ScriptSystem.h"
#include "src/scenes/KestrelScene.h"
#include "src/fight/AgentRegistry.h"
#include "src/fight/grid/MapGrid.h"
#include "src/app/AppGame.h"
#include "src/fight/FightModel.h"
#include "src/game/controller/operations/BuildingOperateSet.h"
#include "src/game/controller/GameController.h"
#include "src/ui/Tips.h"
#include "src/script/GameBindings.h"
#include "src/world/GameWorld.h"
#include "src/world/MapSeralizer.h"

namespace {

// Decodes the pictures of every sprite under the node now rather than on the texture
// worker, so that the first frames already show them.
void loadSpritePictures(kestrel::Node2D* root) {
    kestrel::TextureMan* textures = kestrel::TextureMan::instance();
    std::vector<kestrel::Node2D*> pending{root};
    while (!pending.empty()) {
        kestrel::Node2D* node = pending.back();
        pending.pop_back();
        if (auto* sprite = dynamic_cast<kestrel::SpriteNode*>(node)) {
            if (kestrel::AnimationFrameSet* frames = sprite->frameSet()) {
                for (int32_t i = 0; i < frames->frameCount(); ++i) textures->getTexture(frames->frame(i).texture);
            }
        }
        for (const auto& child : node->children()) pending.push_back(child.get());
    }
}

}  // namespace

BaseScene* BaseScene::create(bool fixedStep) {
    auto* scene = new BaseScene();
    if (!scene->initBase(fixedStep)) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

wren::Vec2 BaseScene::pixelOf(float x, float y, float frameWidth, float frameHeight) {
    return KestrelScene::pixelOf(x, y, frameWidth, frameHeight, kEyeDistance);
}

bool BaseScene::initBase(bool fixedStep) {
    if (!Scene::init()) return false;
    kestrel::SceneManager* manager = KestrelScene::startLayer();
    if (!manager) return false;
    up_ = true;
    kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
    if (!scripts.init()) {
        shutdownBase();
        return false;
    }
    tolua_game_open(scripts.state());
    GameWorld& world = GameWorld::instance();
    // What the client facade publishes once the assets are up to date.
    scripts.registerGlobalObject("GameWorld", "world", &world);
    scripts.registerGlobalObject("MapSeralizer", "cppmapSeralizer", &MapSeralizer::instance());
    world.loadWorld();
    if (!world.buildingCenter()) {
        shutdownBase();
        return false;
    }
    // The home scene.
    GameController& controller = GameController::instance();
    controller.setGameMode(0);
    world.setRace(1);
    scripts.executeFile(kEntityScript);
    scripts.executeFile(kLayoutScript);
    startHomeControls(fixedStep);
    loadSpritePictures(manager->rootNode());
    // The first frame already shows the base.
    manager->onTimer(kestrel::SceneManager::kTickMs);

    if (fixedStep) {
        // The scene's own update steps the layer's scene instead of its timer.
        if (kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem()) time->removeTimer(manager);
        scheduleUpdate();
    }
    return true;
}

void BaseScene::startHomeControls(bool fixedStep) {
    // The operation bar's layout is the frame's design; the tips carry the camera's moves.
    AppGame::instance()->loadGuiConfig(AppGame::kGuiConfigFile);
    Tips::giveToScene(this, AppGame::kTipsZOrder);
    // The bar's captions are language texts, as in the game.
    kestrel::Kestrel::setLanguage(AppGame::instance()->getLanguageCode(true));
    GameController& controller = GameController::instance();
    controller.initController();
    if (wren::Node* bar = controller.operationBar().layout()) addChild(bar, BuildingOperateSet::kLayoutZOrder);
    controller.touchEnabled = controller.moveEnabled = true;
    // Nothing fights here; in fixed-step runs no tick of the wall clock may move the picture.
    if (fixedStep) {
        if (kestrel::TimeSystem* time = kestrel::Kestrel::timeSystem()) time->removeTimer(&FightModel::instance());
    }
}

void BaseScene::update(float) {
    if (up_) KestrelScene::stepLayer(pendingMs_);
}

void BaseScene::onExit() {
    Scene::onExit();
    // The base lives as long as the scene is on stage: the world, the scripts and the
    // layer go while the director and the GL context are still there.
    shutdownBase();
}

void BaseScene::shutdownBase() {
    if (!up_) return;
    up_ = false;
    GameController::instance().destroyController();
    GameWorld::instance().shutdown();
    // Leaving the scene: the battle grid and registry hold nothing of it.
    AgentRegistry::instance().clear();
    MapGrid::instance().clear();
    kestrel::ScriptSystem::instance().shutdown();
    kestrel::Kestrel::destroy();
}

BaseScene::~BaseScene() { shutdownBase(); }
