#include "src/app/AppDelegate.h"

#include <GLES2/gl2.h>

#include <utility>

#include "src/app/SceneCatalog.h"
#include "wren/base/Director.h"
#include "wren/nodes/Scene.h"

AppDelegate::AppDelegate(std::string scene, bool fixedStep)
    : director_(wren::Director::getInstance()), scene_(std::move(scene)), fixedStep_(fixedStep) {}

bool AppDelegate::applicationDidFinishLaunching() {
    const SceneCatalog::Entry* entry = SceneCatalog::find(scene_);
    SceneSetup setup;
    setup.fixedStep = fixedStep_;
    wren::Scene* scene = entry ? entry->create(setup) : nullptr;
    if (!scene) return false;
    glClearColor(kClearRed, kClearGreen, kClearBlue, 1.0f);
    director_->runWithScene(scene);
    launched_ = true;
    return true;
}

void AppDelegate::applicationDidEnterBackground() { director_->stopAnimation(); }

void AppDelegate::applicationWillEnterForeground() { director_->startAnimation(); }
