#pragma once

#include "wren/platform/linux/GLContext.h"

#include <GLES2/gl2.h>

#include <memory>
#include <string>

namespace wren::platform {

// Owns the OpenGL ES 2 context and the framebuffer the engine draws into. The
// colour storage is a texture at the surface's pixel size (the stand-in for the
// layer's drawable); presenting copies it onto the window (or pbuffer) surface.
class ES2Renderer {
public:
    // Null when no ES 2 context can be created and made current.
    static std::unique_ptr<ES2Renderer> create(GLenum depthFormat, GLenum pixelFormat, bool multiSampling,
                                               unsigned int numberOfSamples, const GLContextOptions& surface);
    ~ES2Renderer();
    ES2Renderer(const ES2Renderer&) = delete;
    ES2Renderer& operator=(const ES2Renderer&) = delete;

    // (Re)allocates the colour storage at the surface's size, the depth buffer and, with
    // multisampling, the multisample colour buffer. True when the framebuffer is complete.
    bool resizeFromLayer();
    // Copies the colour buffer onto the surface and presents it; our framebuffer stays
    // bound for the next frame.
    void present();

    int backingWidth() const { return backingWidth_; }
    int backingHeight() const { return backingHeight_; }
    GLuint defaultFrameBuffer() const { return defaultFramebuffer_; }
    // A texture name on this platform: the colour attachment of the default framebuffer.
    GLuint colorRenderBuffer() const { return colorRenderbuffer_; }
    GLuint msaaFrameBuffer() const { return msaaFramebuffer_; }
    GLuint msaaColorBuffer() const { return msaaColorbuffer_; }
    GLuint depthBuffer() const { return depthBuffer_; }
    bool isMultiSampling() const { return multiSampling_; }
    GLenum depthFormat() const { return depthFormat_; }
    GLContext* context() const { return context_.get(); }
    std::string description() const;

private:
    ES2Renderer() = default;
    bool init(GLenum depthFormat, GLenum pixelFormat, bool multiSampling, unsigned int numberOfSamples,
              const GLContextOptions& surface);
    bool buildPresentProgram();

    int backingWidth_ = 0;
    int backingHeight_ = 0;
    bool multiSampling_ = false;
    GLenum depthFormat_ = 0;
    GLenum pixelFormat_ = 0;
    GLuint defaultFramebuffer_ = 0;
    GLuint colorRenderbuffer_ = 0;
    GLuint depthBuffer_ = 0;
    GLuint msaaFramebuffer_ = 0;
    GLuint msaaColorbuffer_ = 0;
    GLuint presentProgram_ = 0;
    std::unique_ptr<GLContext> context_;
};

}  // namespace wren::platform
