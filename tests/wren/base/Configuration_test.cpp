/*
 * Checks the key/value configuration singleton in two states: fresh, where build keys are stored
 * and GPU questions get "no" or 0, and after gatherGPUInfo() has asked the GL driver. The GPU
 * tests run on a live GL context and compare the stored values with what the same driver answers
 * directly, so they hold on different hardware. The instance is shared by the whole process, so
 * tests that need a known start destroy it first.
 */
#include "tests/support/HeadlessGL.h"
#include "wren/base/Configuration.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace wren {
namespace {

TEST(ConfigurationTest, AFreshConfigurationHoldsTheBuildKeysAndDefaultsTheRest) {
    Configuration::destroyInstance();
    Configuration* config = Configuration::getInstance();
    EXPECT_EQ(config->getValue("wren.version").asString(), "wren 1.0");
    EXPECT_EQ(config->getValue("wren.build_type").asString(), "RELEASE");
    // The default passed is true, so a false answer proves that the key is stored and not merely
    // missing.
    EXPECT_FALSE(config->getValue("wren.compiled_with_profiler", Value(true)).asBool());
    EXPECT_TRUE(config->getValue("wren.compiled_with_gl_state_cache").asBool());
    // The director's frame-loop keys are never stored, so their defaults apply.
    EXPECT_EQ(config->getValue("wren.fps", Value(60)).asInt(), 60);
    EXPECT_EQ(config->getValue("wren.gl.projection", Value("3d")).asString(), "3d");
    // A missing key read without a default gives a value of type NONE.
    EXPECT_EQ(config->getValue("gl.vendor").getType(), Value::Type::NONE);
    // Nothing is known of the GPU before it is asked.
    EXPECT_FALSE(config->supportsNPOT());
    EXPECT_FALSE(config->supportsShareableVAO());
    EXPECT_EQ(config->getMaxTextureSize(), 0);
    EXPECT_FALSE(config->checkForGLExtension("GL_OES_vertex_array_object"));
}

class ConfigurationGPUTest : public test::GLTest {};

TEST_F(ConfigurationGPUTest, GatheringFillsTheKeysFromTheDriver) {
    Configuration::destroyInstance();
    Configuration* config = Configuration::getInstance();
    config->gatherGPUInfo();

    // glGetString returns unsigned bytes, hence the cast. It needs a current context: without one
    // it may return null, from which a std::string must not be built.
    const auto glString = [](GLenum name) { return std::string(reinterpret_cast<const char*>(glGetString(name))); };
    EXPECT_EQ(config->getValue("gl.vendor").asString(), glString(GL_VENDOR));
    EXPECT_EQ(config->getValue("gl.renderer").asString(), glString(GL_RENDERER));
    EXPECT_EQ(config->getValue("gl.version").asString(), glString(GL_VERSION));
    // Guards the comparisons above against passing because both sides are empty.
    EXPECT_FALSE(config->getValue("gl.vendor").asString().empty());

    GLint maxTextureSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    EXPECT_EQ(config->getMaxTextureSize(), maxTextureSize);
    EXPECT_EQ(config->getValue("gl.max_texture_size").asInt(), maxTextureSize);
    EXPECT_GT(config->getValue("gl.max_texture_units").asInt(), 0);
    // Checks the type and not the number, as the sample count depends on the driver and its query
    // may be invalid there. The key has to exist either way.
    EXPECT_EQ(config->getValue("gl.max_samples_allowed").getType(), Value::Type::INTEGER);
    // The multisample query is not valid everywhere; its error must not linger.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    ASSERT_NE(extensions, nullptr);
    // Pairs a configuration key with the text to look for in the driver's extension list. The
    // match is by substring, so "vertex_array_object" without a prefix also finds
    // "GL_OES_vertex_array_object".
    struct Flag {
        const char* key;
        const char* extension;
    } flags[] = {
        {"gl.supports_ETC1", "GL_OES_compressed_ETC1_RGB8_texture"},
        {"gl.supports_S3TC", "GL_EXT_texture_compression_s3tc"},
        {"gl.supports_ATITC", "GL_AMD_compressed_ATC_texture"},
        {"gl.supports_PVRTC", "GL_IMG_texture_compression_pvrtc"},
        {"gl.supports_BGRA8888", "GL_IMG_texture_format_BGRA888"},
        {"gl.supports_discard_framebuffer", "GL_EXT_discard_framebuffer"},
        {"gl.supports_vertex_array_object", "vertex_array_object"},
    };
    for (const auto& flag : flags) {
        EXPECT_EQ(config->getValue(flag.key).asBool(), std::strstr(extensions, flag.extension) != nullptr)
            << flag.key;
    }
    EXPECT_TRUE(config->getValue("gl.supports_NPOT").asBool());
    EXPECT_TRUE(config->supportsNPOT());
    EXPECT_EQ(config->supportsShareableVAO(), config->getValue("gl.supports_vertex_array_object").asBool());
    EXPECT_EQ(config->supportsS3TC(), config->getValue("gl.supports_S3TC").asBool());
    // ETC1 is decoded in software whatever the driver offers.
    EXPECT_FALSE(config->supportsETC());
}

TEST_F(ConfigurationGPUTest, CapabilitiesCanBeForcedEitherWay) {
    Configuration* config = Configuration::getInstance();
    config->gatherGPUInfo();
    // Forcing the opposite of the driver's answer makes the override visible on drivers with the
    // extension and on those without it.
    const bool driverHasVAO = config->supportsShareableVAO();
    config->overrideCapability(Configuration::Capability::SHAREABLE_VAO, !driverHasVAO);
    EXPECT_EQ(config->supportsShareableVAO(), !driverHasVAO);
    config->overrideCapability(Configuration::Capability::PVRTC, true);
    EXPECT_TRUE(config->supportsPVRTC());
    // Gathering again overwrites forced capabilities with the driver's answers, so an override has
    // to be made after the last gathering to last.
    config->gatherGPUInfo();
    EXPECT_EQ(config->supportsShareableVAO(), driverHasVAO);
    EXPECT_EQ(config->supportsPVRTC(), config->getValue("gl.supports_PVRTC").asBool());
}

}  // namespace
}  // namespace wren
