#pragma once

// What the billboard, particle and effect tests share: the layer's scene brought up
// with a camera ten units above the origin, a frame drawn through the render hook
// and read back by scene point, and an effect manager emptied after each test.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "Kestrel/src/scene/EffectMan.h"
#include "Kestrel/src/scene/WrenCamera.h"
#include "tests/Kestrel/src/scene/SceneFixture.h"

namespace kestrel::test {

class EffectTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        if (IsSkipped()) return;
        std::srand(7);
        camera()->setEye(0, 0, 10);
        camera()->setTarget(0, 0, 0);
        effects_ = EffectMan::instance();
        effects_->clear();
        effects_->setSceneManager(nullptr);
    }
    void TearDown() override {
        if (effects_) {
            effects_->clear();
            effects_->setCameraShaker(nullptr);
            effects_->setSceneManager(nullptr);
        }
        SceneTest::TearDown();
    }

    WrenCamera* camera() { return static_cast<WrenCamera*>(manager_->getCamera()); }

    // The layer's batches as the director's render hook draws them over black.
    void drawFrame() {
        clear(0, 0, 0, 1);
        if (wren::ICustomRender* hook = director_->getCustomRender()) hook->render();
    }
    wren::test::Color pixelAt(float x, float y) {
        Vector2F screen;
        manager_->toScreen({x, y}, screen);
        return rgbaAt(int(std::lround(screen.x)), int(std::lround(screen.y)));
    }

    // An effect file written to the bundle and loaded.
    bool loadEffects(const std::string& xml, const std::string& name = "datafiles/effect/test.eft") {
        return write(name, xml) && effects_->load(name);
    }

    EffectMan* effects_ = nullptr;
};

}  // namespace kestrel::test
