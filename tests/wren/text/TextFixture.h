#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "tests/wren/nodes/SpriteFixture.h"
#include "tests/wren/text/BMFontFixture.h"
#include "wren/platform/FileUtils.h"
#include "wren/text/FontAtlasCache.h"

namespace wren::test {

// The fonts of fonts-dejavu-core and fonts-wqy-microhei, reached through search paths.
inline constexpr const char* kSans = "DejaVuSans.ttf";
inline constexpr const char* kMono = "DejaVuSansMono.ttf";
inline constexpr const char* kDejaVuFolder = "/usr/share/fonts/truetype/dejavu";
inline constexpr const char* kWqyFolder = "/usr/share/fonts/truetype/wqy";

// Pixels of the surface that differ from the clear colour, as a box in GL
// coordinates (origin at the bottom left).
struct Ink {
    int left = INT_MAX, bottom = INT_MAX, right = INT_MIN, top = INT_MIN;
    int count = 0;
    bool empty() const { return count == 0; }
    int width() const { return empty() ? 0 : right - left + 1; }
    int height() const { return empty() ? 0 : top - bottom + 1; }
};

// Draws labels on the headless surface; every atlas a test made is gone when it ends.
class TextTest : public SpriteTest {
protected:
    void SetUp() override {
        SpriteTest::SetUp();
        if (IsSkipped()) return;
        FileUtils::getInstance()->addSearchPath(kDejaVuFolder);
        FileUtils::getInstance()->addSearchPath(kWqyFolder);
    }

    void TearDown() override {
        SpriteTest::TearDown();
        EXPECT_EQ(FontAtlasCache::getAtlasCount(), 0u) << "an atlas outlived its labels";
    }

    // The ink inside [x0, x1) x [y0, y1), against a black clear colour: one read of
    // the surface, not one per pixel.
    Ink inkIn(int x0, int y0, int x1, int y1, int threshold = 0) const {
        Ink ink;
        x0 = std::max(x0, 0);
        y0 = std::max(y0, 0);
        x1 = std::min(x1, width());
        y1 = std::min(y1, height());
        if (x0 >= x1 || y0 >= y1) return ink;
        std::vector<uint8_t> rgba;
        if (!platform::readPixelsRGBA(x0, y0, x1 - x0, y1 - y0, rgba)) return ink;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const uint8_t* c = &rgba[(static_cast<size_t>(y - y0) * (x1 - x0) + (x - x0)) * 4];
                if (std::max({c[0], c[1], c[2]}) <= threshold) continue;
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.bottom = std::min(ink.bottom, y);
                ink.top = std::max(ink.top, y);
                ++ink.count;
            }
        }
        return ink;
    }
    // Pixels inside [x0, x1) x [y0, y1) for which `test` holds.
    template <typename Test>
    int countPixels(int x0, int y0, int x1, int y1, Test test) const {
        std::vector<uint8_t> rgba;
        if (x0 >= x1 || y0 >= y1 || !platform::readPixelsRGBA(x0, y0, x1 - x0, y1 - y0, rgba)) return 0;
        int count = 0;
        for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
            if (test(Color{rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]})) ++count;
        }
        return count;
    }
    Ink ink(int threshold = 0) const { return inkIn(0, 0, width(), height(), threshold); }
};

// With the generated bitmap font (BMFontFixture.h) written as font.fnt and page.png in
// the test's folder, which is a search path.
class FntTest : public TextTest {
protected:
    void SetUp() override {
        TextTest::SetUp();
        if (IsSkipped()) return;
        FileUtils::getInstance()->addSearchPath(dir_.path());
        ASSERT_TRUE(writeFntFiles(dir_.path()));
    }
};

}  // namespace wren::test
