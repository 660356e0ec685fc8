#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/wren/nodes/SpriteFixture.h"
#include "wren/base/EventDispatcher.h"
#include "wren/base/Value.h"
#include "wren/nodes/Scene.h"
#include "wren/platform/linux/GLContext.h"
#include "wren/ui/Widget.h"

namespace wren::test {

// Widgets in a running scene on the headless surface: the director's GL view is the
// surface (one point per pixel), touches go in through the view's touch handlers as
// the platform's would, and images are PNG files written for the test.
class WidgetTest : public SpriteTest {
public:
    enum class Phase { BEGIN, MOVE, END, CANCEL };

protected:
    void SetUp() override {
        SpriteTest::SetUp();
        if (IsSkipped()) return;
        director_->getEventDispatcher()->setEnabled(true);
        scene_ = Scene::create();
        director_->runWithScene(scene_);
        director_->setNextScene();
    }

    void TearDown() override {
        // The touch slots belong to the process: lift every finger a test left down.
        if (GLView* view = director_ ? director_->getOpenGLView() : nullptr) {
            for (intptr_t id : down_) {
                const float zero = 0;
                view->handleTouchesCancel(1, &id, &zero, &zero);
            }
        }
        down_.clear();
        SpriteTest::TearDown();
    }

    // One finger at a point of the scene (GL coordinates, origin bottom left).
    void touch(Phase phase, Vec2 at, intptr_t finger = 1) {
        GLView* view = director_->getOpenGLView();
        const float x = at.x;
        const float y = static_cast<float>(HeadlessGL::kHeight) - at.y;
        switch (phase) {
            case Phase::BEGIN:
                down_.push_back(finger);
                view->handleTouchesBegin(1, &finger, &x, &y);
                break;
            case Phase::MOVE: view->handleTouchesMove(1, &finger, &x, &y); break;
            case Phase::END:
            case Phase::CANCEL:
                std::erase(down_, finger);
                if (phase == Phase::END) {
                    view->handleTouchesEnd(1, &finger, &x, &y);
                } else {
                    view->handleTouchesCancel(1, &finger, &x, &y);
                }
                break;
        }
    }

    // A tap: down and up at one point.
    void tap(Vec2 at) {
        touch(Phase::BEGIN, at);
        touch(Phase::END, at);
    }

    // An image file of one colour, or of the given pixels; returns its path.
    std::string writeImage(const std::string& name, const Pixels& pixels) {
        const std::string path = dir_.file(name);
        EXPECT_TRUE(platform::writePNG(path, pixels.width, pixels.height, pixels.rgba.data())) << path;
        return path;
    }
    std::string writeImage(const std::string& name, int w, int h, Color4B colour) {
        Pixels pixels(w, h);
        pixels.fill(0, 0, w, h, colour);
        return writeImage(name, pixels);
    }

    // A 64 x 64 sheet `<name>.png` / `<name>.plist` of one colour whose frames are the
    // given names, each `frameSize`, side by side from x = `firstX`; returns the plist path.
    std::string writeSheet(const std::string& name, const std::vector<std::string>& frames, int firstX = 0,
                           Size frameSize = Size(8, 8), Color4B colour = Color4B(255, 0, 0, 255)) {
        writeImage(name + ".png", 64, 64, colour);
        ValueMap frameMap;
        int x = firstX;
        for (const std::string& frame : frames) {
            ValueMap d;
            d["frame"] = Value(formatString("{{%d,0},{%g,%g}}", x, frameSize.width, frameSize.height));
            d["offset"] = Value("{0,0}");
            d["sourceSize"] = Value(formatString("{%g,%g}", frameSize.width, frameSize.height));
            frameMap[frame] = Value(d);
            x += static_cast<int>(frameSize.width);
        }
        ValueMap metadata;
        metadata["format"] = Value(2);
        metadata["textureFileName"] = Value(name + ".png");
        ValueMap sheet;
        sheet["frames"] = Value(frameMap);
        sheet["metadata"] = Value(metadata);
        const std::string path = dir_.file(name + ".plist");
        EXPECT_TRUE(FileUtils::getInstance()->writeToFile(sheet, path));
        return path;
    }

    // Draws the running scene.
    void renderScene() { render(scene_); }

    Color at(float x, float y) const { return rgbaAt(static_cast<int>(x), static_cast<int>(y)); }
    static Color rgba(Color4B c) { return Color{c.r, c.g, c.b, c.a}; }

    Scene* scene_ = nullptr;
    std::vector<intptr_t> down_;
};

// Records the touch callbacks a widget sends.
struct TouchLog {
    std::vector<ui::Widget::TouchEventType> events;
    ui::Widget::ccWidgetTouchCallback callback() {
        return [this](Ref*, ui::Widget::TouchEventType type) { events.push_back(type); };
    }
};

}  // namespace wren::test
