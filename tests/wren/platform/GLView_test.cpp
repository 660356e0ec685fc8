/*
 * Checks how a view turns a frame size, a design size and a policy into scales, a viewport and a
 * visible area. A table of cases covers the policies, a separate test covers zero or missing
 * sizes, and the last one reads GL state back to see that point coordinates reach the viewport and
 * scissor box in pixels. The frame size is set before the design size, since the mapping can't be
 * computed without it.
 */
#include "tests/wren/renderer/RenderingFixture.h"
#include "wren/base/Director.h"
#include "wren/platform/GLView.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

namespace wren {
namespace {

using test::DesignSizeView;

// The policy, frame and design are the inputs; the fields from the scales on are the expected
// results.
struct PolicyCase {
    const char* name;
    ResolutionPolicy policy;
    Size frame;
    Size design;
    float scaleX, scaleY;
    Rect viewport;
    // Differs from the requested design under the fixed-width and fixed-height policies, which
    // recompute the other side.
    Size designAfter;
    Size visibleSize;
    Vec2 visibleOrigin;
};

// GoogleTest finds this by argument lookup and prints the case name on failure instead of the raw
// bytes of the struct.
void PrintTo(const PolicyCase& c, std::ostream* out) { *out << c.name; }

class DesignResolutionTest : public ::testing::TestWithParam<PolicyCase> {};

TEST_P(DesignResolutionTest, ScalesViewportAndVisibleArea) {
    const PolicyCase& c = GetParam();
    DesignSizeView view;
    view.setFrameSize(c.frame.width, c.frame.height);
    view.setDesignResolutionSize(c.design.width, c.design.height, c.policy);

    EXPECT_NEAR(view.getScaleX(), c.scaleX, 1e-4);
    EXPECT_NEAR(view.getScaleY(), c.scaleY, 1e-4);
    const Rect& vp = view.getViewPortRect();
    EXPECT_NEAR(vp.origin.x, c.viewport.origin.x, 0.01);
    EXPECT_NEAR(vp.origin.y, c.viewport.origin.y, 0.01);
    EXPECT_NEAR(vp.size.width, c.viewport.size.width, 0.01);
    EXPECT_NEAR(vp.size.height, c.viewport.size.height, 0.01);
    EXPECT_EQ(view.getDesignResolutionSize(), c.designAfter);
    EXPECT_NEAR(view.getVisibleSize().width, c.visibleSize.width, 0.01);
    EXPECT_NEAR(view.getVisibleSize().height, c.visibleSize.height, 0.01);
    EXPECT_NEAR(view.getVisibleOrigin().x, c.visibleOrigin.x, 0.01);
    EXPECT_NEAR(view.getVisibleOrigin().y, c.visibleOrigin.y, 0.01);
    // The director's window follows the design size.
    EXPECT_EQ(Director::getInstance()->getWinSize(), c.designAfter);
}

const float kWide = 1136.0f / 960.0f;  // 1.18333

// NoBorder takes the larger scale, 1.18333: the viewport is 757.33 high and starts at -58.67, and
// 640 / 1.18333 = 540.85 design units stay visible, from 49.58 up. FixedWidth has the same scale
// but makes the design height 540.85, rounded up to 541, so the viewport is 640.18 high.
// FixedHeight scales by 640 / 640 = 1 and widens the design to 1136. The lambda at the end turns
// each name into the test's suffix, so names must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Policies, DesignResolutionTest,
    ::testing::Values(
        PolicyCase{"ExactFit", ResolutionPolicy::EXACT_FIT, {1136, 640}, {960, 640}, kWide, 1,
                   {0, 0, 1136, 640}, {960, 640}, {960, 640}, {0, 0}},
        PolicyCase{"NoBorder", ResolutionPolicy::NO_BORDER, {1136, 640}, {960, 640}, kWide, kWide,
                   {0, (640 - 640 * kWide) / 2, 1136, 640 * kWide}, {960, 640}, {960, 640 / kWide},
                   {0, (640 - 640 / kWide) / 2}},
        PolicyCase{"ShowAll", ResolutionPolicy::SHOW_ALL, {1136, 640}, {960, 640}, 1, 1,
                   {88, 0, 960, 640}, {960, 640}, {960, 640}, {0, 0}},
        PolicyCase{"FixedHeight", ResolutionPolicy::FIXED_HEIGHT, {1136, 640}, {960, 640}, 1, 1,
                   {0, 0, 1136, 640}, {1136, 640}, {1136, 640}, {0, 0}},
        // The recomputed height is rounded up, so the viewport overhangs by a fraction.
        PolicyCase{"FixedWidth", ResolutionPolicy::FIXED_WIDTH, {1136, 640}, {960, 640}, kWide, kWide,
                   {0, (640 - 541 * kWide) / 2, 1136, 541 * kWide}, {960, 541}, {960, 541}, {0, 0}},
        PolicyCase{"FixedWidthTall", ResolutionPolicy::FIXED_WIDTH, {1136, 640}, {1136, 700}, 1, 1,
                   {0, 0, 1136, 640}, {1136, 640}, {1136, 640}, {0, 0}},
        PolicyCase{"Retina", ResolutionPolicy::EXACT_FIT, {2048, 1536}, {1024, 768}, 2, 2,
                   {0, 0, 2048, 1536}, {1024, 768}, {1024, 768}, {0, 0}}),
    [](const ::testing::TestParamInfo<PolicyCase>& info) { return std::string(info.param.name); });

TEST(GLViewProtocolTest, ZeroOrUnsetSizesLeaveTheMappingAlone) {
    DesignSizeView view;
    EXPECT_EQ(view.getResolutionPolicy(), ResolutionPolicy::UNSET);
    // No frame yet: the design size is stored, scales stay 1.
    view.setDesignResolutionSize(960, 640, ResolutionPolicy::SHOW_ALL);
    EXPECT_EQ(view.getScaleX(), 1.0f);
    EXPECT_EQ(view.getViewPortRect(), Rect(0, 0, 0, 0));

    view.setFrameSize(1136, 640);
    // Repeated now that a frame exists, which gives the next call a valid mapping to leave
    // untouched.
    view.setDesignResolutionSize(960, 640, ResolutionPolicy::SHOW_ALL);
    // A zero width rejects the whole call: the earlier size, policy and visible area all survive,
    // and EXACT_FIT is not stored.
    view.setDesignResolutionSize(0, 640, ResolutionPolicy::EXACT_FIT);
    EXPECT_EQ(view.getDesignResolutionSize(), Size(960, 640));
    EXPECT_EQ(view.getResolutionPolicy(), ResolutionPolicy::SHOW_ALL);
    EXPECT_EQ(view.getVisibleRect(), Rect(0, 0, 960, 640));
}

class GLViewPortTest : public test::RenderingTest {};

TEST_F(GLViewPortTest, ViewportAndScissorAreSetInDesignPoints) {
    DesignSizeView view;
    view.setFrameSize(1136, 640);
    view.setDesignResolutionSize(960, 640, ResolutionPolicy::SHOW_ALL);

    view.setViewPortInPoints(10, 20, 100, 50);
    GLint box[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, box);
    // ShowAll has scale 1 here with an 88-pixel left margin, so x = 10 * 1 + 88 = 98 and the size
    // is unchanged.
    EXPECT_EQ(box[0], 98);
    EXPECT_EQ(box[1], 20);
    EXPECT_EQ(box[2], 100);
    EXPECT_EQ(box[3], 50);

    view.setDesignResolutionSize(568, 320, ResolutionPolicy::EXACT_FIT);  // scale 2
    view.setScissorInPoints(10, 20, 100, 50);
    glGetIntegerv(GL_SCISSOR_BOX, box);
    // The scale is 1136 / 568 = 640 / 320 = 2 and the viewport fills the frame, so there is no
    // offset and each value simply doubles.
    EXPECT_EQ(box[0], 20);
    EXPECT_EQ(box[1], 40);
    EXPECT_EQ(box[2], 200);
    EXPECT_EQ(box[3], 100);
    // The getter converts the pixel box back to design points, undoing the doubling.
    EXPECT_EQ(view.getScissorRect(), Rect(10, 20, 100, 50));

    // Setting the box does not switch the scissor test on; the view reports the GL enable state.
    EXPECT_FALSE(view.isScissorEnabled());
    glEnable(GL_SCISSOR_TEST);
    EXPECT_TRUE(view.isScissorEnabled());
    glDisable(GL_SCISSOR_TEST);
    // The viewport belongs to the GL context, not to this view, so it is put back to the fixture's
    // size.
    glViewport(0, 0, width(), height());
}

}  // namespace
}  // namespace wren
