/*
 * Checks that the state layer passes a request on to GL only when it differs from what the layer
 * has recorded. Counters show which calls went through, and glGet queries show that the driver
 * really holds the expected state. The counts are totals since the last reset, so expected numbers
 * add up from step to step within a test.
 */
#include "tests/wren/renderer/RenderingFixture.h"
#include "wren/renderer/GLStateCache.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

namespace wren {
namespace {

class GLStateCacheTest : public test::RenderingTest {
protected:
    void SetUp() override {
        RenderingTest::SetUp();
        // A skip in the base set-up returns only from that function, so it has to be tested again
        // before GL is touched.
        if (IsSkipped()) return;
        // Forgetting the record makes a first request reach GL even if an earlier test left the
        // same state. The counters are reset last, so that only the test's own calls count.
        GL::invalidateStateCache();
        GL::resetCallCounters();
    }
    static const GL::CallCounters& calls() { return GL::callCounters(); }
};

TEST_F(GLStateCacheTest, ARepeatedProgramIsBoundOnce) {
    GLuint program = glCreateProgram();
    GL::useProgram(program);
    GL::useProgram(program);
    EXPECT_EQ(calls().useProgram, 1u);
    GL::deleteProgram(program);
    GL::useProgram(0);
    // GL keeps a deleted program current until another is chosen, so going to 0 must be a real
    // call.
    EXPECT_EQ(calls().useProgram, 2u);
}

TEST_F(GLStateCacheTest, OneZeroBlendingDisablesWithoutSettingFactors) {
    // One times the source plus zero times the destination is the source itself, so switching
    // blending off gives the same picture.
    GL::blendFunc(GL_ONE, GL_ZERO);
    EXPECT_EQ(calls().blendDisable, 1u);
    EXPECT_EQ(calls().blendFunc, 0u);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));

    GL::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(calls().blendEnable, 1u);
    EXPECT_EQ(calls().blendFunc, 1u);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLint source = 0, destination = 0;
    glGetIntegerv(GL_BLEND_SRC_RGB, &source);
    glGetIntegerv(GL_BLEND_DST_RGB, &destination);
    EXPECT_EQ(source, GL_SRC_ALPHA);
    EXPECT_EQ(destination, GL_ONE_MINUS_SRC_ALPHA);

    GL::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(calls().blendFunc, 1u);
}

TEST_F(GLStateCacheTest, TexturesSwitchUnitsOnlyWhenTheyMust) {
    GLuint textures[2];
    glGenTextures(2, textures);
    GL::bindTexture2DN(1, textures[0]);
    GL::bindTexture2DN(0, textures[1]);
    // Unit 0 is active at the start, so going to unit 1 and back costs two switches.
    EXPECT_EQ(calls().activeTexture, 2u);
    EXPECT_EQ(calls().bindTexture, 2u);
    GL::bindTexture2DN(0, textures[1]);
    EXPECT_EQ(calls().activeTexture, 2u);
    EXPECT_EQ(calls().bindTexture, 2u);

    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), textures[1]);

    // A deleted name may come back from GL; binding it again must reach GL.
    GL::deleteTexture(textures[1]);
    GL::bindTexture2D(textures[1]);
    EXPECT_EQ(calls().bindTexture, 3u);
    GL::deleteTexture(textures[0]);
    // Binding the deleted name created a texture under it again, hence the second deletion.
    GL::deleteTexture(textures[1]);
}

TEST_F(GLStateCacheTest, AttributeArraysChangeOnlyWhereTheFlagsDiffer) {
    // The flags are a bit mask: 3 turns on arrays 0 and 1, 7 adds array 2, and 1 then turns off
    // arrays 1 and 2.
    GL::enableVertexAttribs(3);
    EXPECT_EQ(calls().enableVertexAttribArray, 2u);
    GL::enableVertexAttribs(7);
    EXPECT_EQ(calls().enableVertexAttribArray, 3u);
    EXPECT_EQ(calls().disableVertexAttribArray, 0u);
    GL::enableVertexAttribs(1);
    EXPECT_EQ(calls().disableVertexAttribArray, 2u);

    GLint enabled = GL_TRUE;
    glGetVertexAttribiv(2, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    EXPECT_EQ(enabled, GL_FALSE);
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    EXPECT_EQ(enabled, GL_TRUE);
    GL::enableVertexAttribs(0);
}

TEST_F(GLStateCacheTest, InvalidatingMakesEveryRequestReachGLAgain) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    GL::useProgram(0);
    GL::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    GL::bindTexture2D(texture);
    GL::enableVertexAttribs(1);
    GL::resetCallCounters();

    // The four requests after this repeat what GL already holds; with the record kept, none of
    // them would be counted.
    GL::invalidateStateCache();
    GL::useProgram(0);
    GL::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    GL::bindTexture2D(texture);
    GL::enableVertexAttribs(1);
    EXPECT_EQ(calls().useProgram, 1u);
    EXPECT_EQ(calls().blendFunc, 1u);
    EXPECT_EQ(calls().bindTexture, 1u);
    // The active unit is still known: no switch is needed.
    EXPECT_EQ(calls().activeTexture, 0u);
    // The cache thinks every array is off, so array 0 is enabled again.
    EXPECT_EQ(calls().enableVertexAttribArray, 1u);
    // Array 0 is on record again, so this really turns it off and leaves none enabled.
    GL::enableVertexAttribs(0);
    GL::deleteTexture(texture);
}

TEST_F(GLStateCacheTest, VertexArrayObjectsAreBoundOnlyWhenSupported) {
    Configuration* config = Configuration::getInstance();
    if (!config->supportsShareableVAO()) SKYFORT_GL_MISSING("the driver has no vertex array objects");
    // Unlike program 0, which is sent again after invalidation, vertex array 0 counts as already
    // bound.
    GL::bindVAO(0);
    EXPECT_EQ(calls().bindVertexArray, 0u);  // already 0
    config->overrideCapability(Configuration::Capability::SHAREABLE_VAO, false);
    // A change from 0 to 5 would normally be passed on; with the capability overridden it is
    // dropped.
    GL::bindVAO(5);
    EXPECT_EQ(calls().bindVertexArray, 0u);
}

}  // namespace
}  // namespace wren
