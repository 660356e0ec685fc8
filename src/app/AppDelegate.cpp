#include "src/app/AppDelegate.h"

#include <GLES2/gl2.h>

#include "wren/base/Director.h"
#include "wren/nodes/Scene.h"

AppDelegate::AppDelegate() : director_(wren::Director::getInstance()) {}

bool AppDelegate::applicationDidFinishLaunching() {
    wren::Scene* scene = wren::Scene::create();
    if (!scene) return false;
    glClearColor(kClearRed, kClearGreen, kClearBlue, 1.0f);
    director_->runWithScene(scene);
    return true;
}

void AppDelegate::applicationDidEnterBackground() { director_->stopAnimation(); }

void AppDelegate::applicationWillEnterForeground() { director_->startAnimation(); }
