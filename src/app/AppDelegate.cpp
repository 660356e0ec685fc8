#include "src/app/AppDelegate.h"

#include <GLES2/gl2.h>

#include "src/app/DemoScene.h"
#include "src/app/TestScene.h"
#include "wren/base/Director.h"
#include "wren/nodes/Scene.h"

AppDelegate::AppDelegate(CommandLineOptions::SceneKind scene, bool fixedStep)
    : director_(wren::Director::getInstance()), scene_(scene), fixedStep_(fixedStep) {}

bool AppDelegate::applicationDidFinishLaunching() {
    wren::Scene* scene = nullptr;
    switch (scene_) {
    case CommandLineOptions::SceneKind::Demo: scene = DemoScene::create(fixedStep_); break;
    case CommandLineOptions::SceneKind::Quad: scene = TestScene::create(); break;
    case CommandLineOptions::SceneKind::Empty: scene = wren::Scene::create(); break;
    }
    if (!scene) return false;
    glClearColor(kClearRed, kClearGreen, kClearBlue, 1.0f);
    director_->runWithScene(scene);
    launched_ = true;
    return true;
}

void AppDelegate::applicationDidEnterBackground() { director_->stopAnimation(); }

void AppDelegate::applicationWillEnterForeground() { director_->startAnimation(); }
