#include "tests/wren/renderer/RenderingFixture.h"
#include "wren/renderer/GLProgramState.h"
#include "wren/renderer/QuadCommand.h"
#include "wren/renderer/Renderer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace wren {
namespace {

using test::Color;

// What a few built-in programs compute, read back from the surface.
class BuiltinShaderTest : public test::RenderingTest {
protected:
    void SetUp() override {
        RenderingTest::SetUp();
        if (IsSkipped()) return;
        renderer_.initGLView();
    }

    // One 64 x 64 quad at (x, y) with texture coordinates spanning 0..1, white vertices.
    void drawQuad(const char* programKey, GLuint texture, float x, float y) {
        GLProgramState* state = GLProgramState::getOrCreateWithGLProgramName(programKey);
        ASSERT_NE(state, nullptr) << programKey;
        quad_ = makeQuad(x, y, 64, 64, Color4B(255, 255, 255, 255));
        command_.init(0, texture, state, BlendFunc::DISABLE, &quad_, 1, Mat4::IDENTITY);
        renderer_.addCommand(&command_);
        renderer_.render();
    }

    static bool near(Color a, Color b, int tolerance = 2) {
        return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
               std::abs(a.b - b.b) <= tolerance && std::abs(a.a - b.a) <= tolerance;
    }

    Renderer renderer_;
    QuadCommand command_;
    V3F_C4B_T2F_Quad quad_{};
};

TEST_F(BuiltinShaderTest, GreyTurnsPureRedIntoItsLuminance) {
    GLuint red = makeTexture(Color4B(255, 0, 0, 255));
    drawQuad("ShaderPositionTextureGray", red, 100, 100);
    const auto grey = static_cast<uint8_t>(0.2126 * 255 + 0.5);
    EXPECT_TRUE(near(rgbaAt(132, 132), Color{grey, grey, grey, 255})) << rgbaAt(132, 132);
}

TEST_F(BuiltinShaderTest, SplitAlphaTakesAlphaFromTheMaskHalf) {
    // 1 x 4 texels along v: colour in the first half, the mask in the second.
    // Row 0 (v 0..0.25): blue; row 1: blue; row 2 (mask of row 0): red 255; row 3
    // (mask of row 1): green, which forces transparency.
    const uint8_t texels[] = {
        0, 0, 255, 255,  // colour
        0, 0, 255, 255,  // colour
        255, 0, 0, 255,  // mask: opaque
        0, 255, 0, 255,  // mask: green, transparent
    };
    GLuint texture = makeTexture(1, 4, texels);
    drawQuad("ShaderPositionTextureColor_alpha", texture, 100, 100);
    // Quad v grows downwards from its top (v 0 at y 164). Near the top: colour row 0
    // with mask row 2, alpha 1, blue.
    EXPECT_TRUE(near(rgbaAt(132, 160), Color{0, 0, 255, 255})) << rgbaAt(132, 160);
    // Near the bottom: colour row 1 with mask row 3: alpha 0 without blending writes
    // the colour scaled by nothing but leaves alpha 0.
    EXPECT_EQ(rgbaAt(132, 104).a, 0) << rgbaAt(132, 104);
}

TEST_F(BuiltinShaderTest, EdgePaintsTransparentTexelsBesideOpaqueOnesRed) {
    // 256 texels wide, one row: transparent everywhere but texel 128, so the texels
    // within 0.004 (about one texel) of it come out red and opaque.
    std::vector<uint8_t> texels(256 * 4, 0);
    texels[128 * 4 + 1] = 255;  // green, opaque
    texels[128 * 4 + 3] = 255;
    GLuint texture = makeTexture(256, 1, texels.data());

    GLProgramState* state = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColorEdge");
    ASSERT_NE(state, nullptr);
    // 256 pixels wide: one pixel per texel.
    quad_ = makeQuad(0, 100, 256, 8, Color4B(255, 255, 255, 255));
    // The edge program uses the MVP; a model-view of identity keeps world = pixels.
    command_.init(0, texture, state, BlendFunc::DISABLE, &quad_, 1, Mat4::IDENTITY);
    renderer_.addCommand(&command_);
    renderer_.render();

    EXPECT_EQ(rgbaAt(128, 104), (Color{0, 255, 0, 255}));
    EXPECT_EQ(rgbaAt(127, 104), (Color{255, 0, 0, 255}));
    EXPECT_EQ(rgbaAt(129, 104), (Color{255, 0, 0, 255}));
    EXPECT_EQ(rgbaAt(60, 104).a, 0);
}

}  // namespace
}  // namespace wren
