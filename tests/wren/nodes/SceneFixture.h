#pragma once

#include <gtest/gtest.h>

#include "wren/base/Director.h"
#include "wren/base/EventDispatcher.h"
#include "wren/base/Ref.h"
#include "wren/nodes/Scene.h"

namespace wren::test {

// A director of its own for each test, with the event dispatcher switched on (as
// installing a GL view would) and, on request, a running scene. The director is
// purged afterwards, which takes the scene out of the running state.
class SceneFixture : public ::testing::Test {
protected:
    void SetUp() override {
        director_ = Director::getInstance();
        dispatcher_ = director_->getEventDispatcher();
        dispatcher_->setEnabled(true);
    }

    void TearDown() override {
        if (director_) {
            director_->requestPurge();
            director_->mainLoop();
            director_ = nullptr;
        }
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    // A new scene made the running one at once.
    Scene* runScene() {
        Scene* scene = Scene::create();
        director_->runWithScene(scene);
        director_->setNextScene();
        return scene;
    }

    Director* director_ = nullptr;
    EventDispatcher* dispatcher_ = nullptr;
};

}  // namespace wren::test
