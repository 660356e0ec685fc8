/*
 * Checks how GL programs are built, cached, reflected and shared, against a real context. Programs
 * come from a cache by key and are built on first request, and program states are in turn made
 * from those programs. Both caches are shared instances, so a program built by one test may still
 * be there in another; the test of the first build destroys them to start afresh. Call counters
 * are reset and read around a step to show whether it reached GL, and glGet queries show what the
 * driver itself holds.
 */
#include "tests/wren/renderer/RenderingFixture.h"
#include "wren/renderer/GLProgram.h"
#include "wren/renderer/GLProgramCache.h"
#include "wren/renderer/GLProgramState.h"
#include "wren/renderer/GLProgramStateCache.h"
#include "wren/renderer/GLStateCache.h"

#include <EGL/egl.h>
#include <gtest/gtest.h>

#include <string>

namespace wren {
namespace {

using test::RenderingTest;

class GLProgramTest : public RenderingTest {};

// The test below walks this list and also expects a fixed total of 23, so a key added or removed
// here needs that number changed too.
const char* const kAllBuiltinKeys[] = {
    "ShaderPositionTextureColor",
    "ShaderPositionTextureColor_noMVP",
    "ShaderPositionTextureColorAlphaTest",
    "ShaderPositionTextureColorAlphaTest_NoMV",
    "ShaderPositionColor",
    "ShaderPositionColor_noMVP",
    "ShaderPositionTexture",
    "ShaderPositionTexture_uColor",
    "ShaderPositionTextureA8Color",
    "ShaderPosition_uColor",
    "ShaderPositionLengthTextureColor",
    "ShaderLabelDFNormal",
    "ShaderLabelDFGlow",
    "ShaderLabelNormal",
    "ShaderLabelOutline",
    "Shader3DPosition",
    "Shader3DPositionTexture",
    "Shader3DSkinPositionTexture",
    "ShaderPositionTextureGray",
    "ShaderPositionTextureColorForText",
    "ShaderPositionTextureColor_alpha",
    "ShaderWater",
    "ShaderPositionTextureColorEdge",
};

TEST_F(GLProgramTest, EveryBuiltinProgramLinksAndIsFoundByKey) {
    GLProgramCache* cache = GLProgramCache::getInstance();
    int found = 0;
    for (const char* key : kAllBuiltinKeys) {
        GLProgram* program = cache->getGLProgram(key);
        ASSERT_NE(program, nullptr) << key;
        EXPECT_TRUE(program->isLinked()) << key;
        EXPECT_NE(program->getProgram(), 0u) << key;
        GLint status = GL_FALSE;
        // The driver is asked as well, since isLinked() gives only the program object's own word.
        glGetProgramiv(program->getProgram(), GL_LINK_STATUS, &status);
        EXPECT_EQ(status, GL_TRUE) << key;
        ++found;
    }
    EXPECT_EQ(found, 23);
    // An unknown key gives null from both the cache and the states; no other program is put in its
    // place.
    EXPECT_EQ(cache->getGLProgram("ShaderNoSuchThing"), nullptr);
    EXPECT_EQ(GLProgramState::getOrCreateWithGLProgramName("ShaderNoSuchThing"), nullptr);
}

TEST_F(GLProgramTest, ABuiltinProgramIsBuiltAtItsFirstRequestWithAContext) {
    // A fresh cache, as at start-up: making it builds nothing.
    GLProgramStateCache::destroyInstance();
    // The states go before the programs they were made from.
    GLProgramCache::destroyInstance();
    GL::resetCallCounters();
    GLProgramCache* cache = GLProgramCache::getInstance();
    // Making the cache has put no program in use through the state layer.
    EXPECT_EQ(GL::callCounters().useProgram, 0u);

    // Asked for while no context is current (a node made before the surface), a key
    // gives null but is not lost: the next request with a context builds it.
    EGLDisplay display = eglGetCurrentDisplay();
    // Fetched while the context is still current, because EGL reports no current display once it
    // has been detached.
    ASSERT_NE(display, EGL_NO_DISPLAY);
    ASSERT_TRUE(eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT));
    // The answer is only stored here and judged after the context is back, so that nothing but
    // this request runs without one.
    GLProgram* early = cache->getGLProgram("ShaderPositionColor");
    ASSERT_TRUE(gl()->makeCurrent());
    EXPECT_EQ(early, nullptr);

    GLProgram* colour = cache->getGLProgram("ShaderPositionColor");
    ASSERT_NE(colour, nullptr);
    EXPECT_TRUE(colour->isLinked());
    // The same pointer shows that the second request found the program built by the first.
    EXPECT_EQ(cache->getGLProgram("ShaderPositionColor"), colour);

    // Built in the middle of drawing with another program, a program leaves that one
    // in use, for GL and for the state cache alike.
    colour->use();
    GLProgram* tinted = cache->getGLProgram("ShaderPositionTexture_uColor");
    ASSERT_NE(tinted, nullptr);
    EXPECT_TRUE(tinted->isLinked());
    GLint inUse = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &inUse);
    EXPECT_EQ(static_cast<GLuint>(inUse), colour->getProgram());
    GL::resetCallCounters();
    // The query above covers GL's side, this call the state cache's. If the cache still records
    // this program, use() is a repeat and the counter stays 0; had the build left another program
    // recorded, it would be 1. Should the two sides disagree, a skipped call would leave drawing
    // with the wrong program.
    colour->use();
    EXPECT_EQ(GL::callCounters().useProgram, 0u);

    // A program deleted while still in use cannot be put back: the build leaves no GL
    // error behind for the caller's own checks.
    auto* own = new GLProgram();
    ASSERT_TRUE(own->initWithByteArrays("attribute vec4 a_position;\nvoid main() { gl_Position = a_position; }\n",
                                        "void main() { gl_FragColor = vec4(1.0); }\n"));
    ASSERT_TRUE(own->link());
    own->use();
    // GL keeps a deleted program alive only while it is current. Once the build below switches to
    // another one, this name is gone, and using it again would raise an error.
    own->release();
    // Each glGetError call takes one recorded error, so the loop empties them all and the check at
    // the end sees just those of the build.
    while (glGetError() != GL_NO_ERROR) {
    }
    // The key must be one not yet requested in this test; a program already in the cache would be
    // returned without a build.
    ASSERT_NE(cache->getGLProgram("ShaderPositionTextureColor"), nullptr);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLProgramTest, UserUniformsExcludeBuiltinsAndArraysLoseTheirSubscript) {
    GLProgramCache* cache = GLProgramCache::getInstance();
    struct Case {
        const char* key;
        std::vector<std::string> uniforms;
    } cases[] = {
        {"ShaderPositionTextureColor_noMVP", {}},
        {"ShaderPositionTextureColorAlphaTest", {}},  // WR_alpha_value is neither user nor built-in
        {"ShaderPositionTexture_uColor", {"u_color"}},
        {"ShaderPosition_uColor", {"u_color", "u_pointSize"}},
        {"ShaderLabelOutline", {"u_effectColor", "u_textColor"}},
        {"Shader3DSkinPositionTexture", {"u_color", "u_matrixPalette"}},
    };
    for (const auto& c : cases) {
        GLProgram* program = cache->getGLProgram(c.key);
        ASSERT_NE(program, nullptr) << c.key;
        // The size catches a built-in uniform that slipped in, the names catch one stored under a
        // wrong name, such as an array still ending in "[0]".
        EXPECT_EQ(program->getUserUniforms().size(), c.uniforms.size()) << c.key;
        for (const auto& name : c.uniforms) EXPECT_NE(program->getUniform(name), nullptr) << c.key << " " << name;
    }
    Uniform* palette = cache->getGLProgram("Shader3DSkinPositionTexture")->getUniform("u_matrixPalette");
    ASSERT_NE(palette, nullptr);
    // The size counts array elements, so the whole palette is a single entry of 180.
    EXPECT_EQ(palette->size, 180);
}

// Two requests for one key give the same object, so a value set through one holder is there for
// the other too. The count covers user uniforms alone: none for the sprite program, one for the
// tinted program.
TEST_F(GLProgramTest, ProgramStatesAreSharedAndCountUserUniforms) {
    GLProgramState* sprite = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP");
    GLProgramState* again = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite, again);
    EXPECT_EQ(sprite->getUniformCount(), 0);

    GLProgramState* tinted = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTexture_uColor");
    ASSERT_NE(tinted, nullptr);
    EXPECT_EQ(tinted->getUniformCount(), 1);
    EXPECT_NE(tinted->getUniformValue("u_color"), nullptr);
    // A name the program lacks changes nothing.
    tinted->setUniformVec4("u_missing", Vec4(1, 2, 3, 4));
    EXPECT_EQ(tinted->getUniformValue("u_missing"), nullptr);
    EXPECT_EQ(tinted->getUniformCount(), 1);
}

TEST_F(GLProgramTest, AnUnchangedUniformValueIsSentOnce) {
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram("ShaderPositionTexture_uColor");
    ASSERT_NE(program, nullptr);
    // Uniform calls act on the program in use, so it has to be current before any value is sent.
    program->use();
    const GLint location = program->getUniform("u_color")->location;
    ASSERT_GE(location, 0);

    GL::resetCallCounters();
    program->setUniformLocationWith4f(location, 0.25f, 0.5f, 0.75f, 1.0f);
    program->setUniformLocationWith4f(location, 0.25f, 0.5f, 0.75f, 1.0f);
    EXPECT_EQ(GL::callCounters().uniform, 1u);
    // Only the last component differs, 1.0 against 0.5, which shows that all four take part in the
    // comparison and not just the first.
    program->setUniformLocationWith4f(location, 0.25f, 0.5f, 0.75f, 0.5f);
    EXPECT_EQ(GL::callCounters().uniform, 2u);

    GLfloat sent[4] = {0, 0, 0, 0};
    glGetUniformfv(program->getProgram(), location, sent);
    EXPECT_FLOAT_EQ(sent[3], 0.5f);

    // Absent locations never reach GL.
    program->setUniformLocationWith1f(-1, 3.0f);
    // GL silently ignores location -1, so an error check would show nothing; only the counter
    // tells that the call was held back.
    EXPECT_EQ(GL::callCounters().uniform, 2u);
}

TEST_F(GLProgramTest, ABrokenProgramReportsFailureAndIsNotKept) {
    const char* vertex = "attribute vec4 a_position;\nvarying vec4 v_onlyInVertex;\n"
                         "void main() { v_onlyInVertex = a_position; gl_Position = a_position; }\n";
    // Reads a varying the vertex shader never writes: both compile, linking fails.
    const char* fragment = "varying vec4 v_missing;\nvoid main() { gl_FragColor = v_missing; }\n";
    auto* program = new GLProgram();
    ASSERT_TRUE(program->initWithByteArrays(vertex, fragment));
    // Compiling and linking report separately: initWithByteArrays succeeds here and link() is the
    // step that fails. The failed object still belongs to the caller, who releases it.
    EXPECT_FALSE(program->link());
    EXPECT_FALSE(program->isLinked());
    program->release();

    auto* bad = new GLProgram();
    // Here the vertex shader uses an undeclared name, so the failure comes already from
    // initWithByteArrays.
    EXPECT_FALSE(bad->initWithByteArrays("void main() { gl_Position = nonsense; }", fragment));
    bad->release();

    // The cache hands out no program for a kind that does not exist.
    auto* unknown = new GLProgram();
    EXPECT_FALSE(GLProgramCache::getInstance()->loadDefaultGLProgram(unknown, 18));
    unknown->release();
}

}  // namespace
}  // namespace wren
