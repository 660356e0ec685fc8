#pragma once

#include <string>
#include <vector>

#include "tests/wren/text/TextInputFixture.h"
#include "wren/ui/Layout.h"

namespace wren::test {

// Scrolling containers in a running scene: frames of 1/60 s, finger strokes and
// coloured panels to fill them with.
class ScrollTest : public TextInputTest {
protected:
    // A solid panel of the colour, anchored at its lower left corner.
    static ui::Layout* panel(const Size& size, Color3B colour) {
        ui::Layout* layout = ui::Layout::create();
        layout->setBackGroundColorType(ui::Layout::BackGroundColorType::SOLID);
        layout->setBackGroundColor(colour);
        layout->setContentSize(size);
        return layout;
    }

    static Color rgb(Color3B c) { return Color{c.r, c.g, c.b, 255}; }
    static constexpr Color kBlack{0, 0, 0, 255};

    // A finger put down at `from` and moved by `step` `count` times, a frame apart,
    // left down.
    void stroke(Vec2 from, Vec2 step, int count) {
        touch(Phase::BEGIN, from);
        for (int i = 1; i <= count; ++i) {
            frames(1);
            touch(Phase::MOVE, from + step * static_cast<float>(i));
        }
    }
};

}  // namespace wren::test
