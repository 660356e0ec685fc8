/*
 * Owns the GL context and an offscreen framebuffer that the game draws into, and copies each
 * finished frame onto the window surface. Creation makes the context, the object names and a small
 * copy program; resizeFromLayer then gives the colour texture and depth buffer their storage, and
 * has to succeed before frames are drawn or presented. present draws the texture over the surface,
 * swaps, and puts the offscreen framebuffer back for the next frame. Program, texture and blend
 * changes go through the GL state cache, so that it keeps matching the context.
 */
#include "wren/platform/linux/ES2Renderer.h"

#include "wren/base/Ref.h"
#include "wren/renderer/GLStateCache.h"

#include <GLES2/gl2ext.h>

#include <cstdio>

// Reading the error also clears it, so a report covers the calls since the last check. It prints
// and carries on.
#define WREN_CHECK_GL_ERROR()                                                                            \
    do {                                                                                                 \
        const GLenum glError = glGetError();                                                             \
        if (glError) std::printf("OpenGL error 0x%04X in %s %d\n", glError, __PRETTY_FUNCTION__, __LINE__); \
    } while (false)

namespace wren::platform {

namespace {

// Depth and stencil packed in one format, so a single renderbuffer can serve both attachments.
constexpr GLenum kDepth24Stencil8 = 0x88F0;

// Failures of GL object creation are programming or driver faults; they are
// reported loudly and the set-up carries on, as the platform's assertion handler would
// in a release build.
void assertName(GLuint name, const char* message) {
    if (name == 0) log("%s", message);
}

// Corners run from -1 to 1 while texture coordinates run from 0 to 1: -1 * 0.5 + 0.5 is 0, and 1 *
// 0.5 + 0.5 is 1.
const char* const kPresentVertex =
    "attribute vec2 a_position;\n"
    "varying mediump vec2 v_texCoord;\n"
    "void main() {\n"
    "    v_texCoord = a_position * 0.5 + 0.5;\n"
    "    gl_Position = vec4(a_position, 0.0, 1.0);\n"
    "}\n";

const char* const kPresentFragment =
    "precision mediump float;\n"
    "uniform sampler2D u_texture;\n"
    "varying mediump vec2 v_texCoord;\n"
    "void main() {\n"
    "    gl_FragColor = texture2D(u_texture, v_texCoord);\n"
    "}\n";

// Gives 0 when compiling fails, with the shader already deleted, so the caller has only non-zero
// names to release.
GLuint compile(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

std::unique_ptr<ES2Renderer> ES2Renderer::create(GLenum depthFormat, GLenum pixelFormat, bool multiSampling,
                                                 unsigned int numberOfSamples, const GLContextOptions& surface) {
    std::unique_ptr<ES2Renderer> renderer(new ES2Renderer());
    // On failure the half-built renderer is destroyed on return; the destructor copes because it
    // tests each name before deleting it.
    if (!renderer->init(depthFormat, pixelFormat, multiSampling, numberOfSamples, surface)) return nullptr;
    return renderer;
}

bool ES2Renderer::init(GLenum depthFormat, GLenum pixelFormat, bool multiSampling, unsigned int,
                       const GLContextOptions& surface) {
    // The frame is drawn into our own framebuffer, with its own depth and stencil, and
    // only copied onto the surface: the surface needs colour alone.
    GLContextOptions colourSurface = surface;
    colourSurface.colourOnly = true;
    context_ = GLContext::create(colourSurface);
    // The context must be current before any of the GL calls below.
    if (!context_ || !context_->makeCurrent()) return false;
    // The cache may still describe another context's state and would then skip binds that this new
    // context needs.
    GL::invalidateForNewContext();

    depthFormat_ = depthFormat;
    pixelFormat_ = pixelFormat;
    multiSampling_ = multiSampling;
    if (multiSampling_) {
        // Multisampled surfaces need the APPLE multisample-and-resolve path, which ES 2
        // here does not offer; drawing carries on without it.
        log("multisampling is not available; drawing without it");
        multiSampling_ = false;
    }

    glGenFramebuffers(1, &defaultFramebuffer_);
    assertName(defaultFramebuffer_, "Can't create default frame buffer");
    // Despite its name this is a texture, not a renderbuffer: present has to sample it, which a
    // renderbuffer does not allow.
    glGenTextures(1, &colorRenderbuffer_);
    assertName(colorRenderbuffer_, "Can't create default render buffer");
    glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebuffer_);

    WREN_CHECK_GL_ERROR();

    return buildPresentProgram();
}

bool ES2Renderer::buildPresentProgram() {
    GLuint vertex = compile(GL_VERTEX_SHADER, kPresentVertex);
    GLuint fragment = compile(GL_FRAGMENT_SHADER, kPresentFragment);
    if (!vertex || !fragment) {
        if (vertex) glDeleteShader(vertex);
        if (fragment) glDeleteShader(fragment);
        return false;
    }
    presentProgram_ = glCreateProgram();
    glAttachShader(presentProgram_, vertex);
    glAttachShader(presentProgram_, fragment);
    // Attribute locations take effect at link time, so this must come before glLinkProgram.
    // present feeds its corners to location 0.
    glBindAttribLocation(presentProgram_, 0, "a_position");
    glLinkProgram(presentProgram_);
    // Attached shaders are only marked for deletion here and live on until the program lets go of
    // them.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = GL_FALSE;
    glGetProgramiv(presentProgram_, GL_LINK_STATUS, &linked);
    // The failed program stays in presentProgram_, and the destructor deletes it when creation is
    // abandoned.
    if (!linked) return false;
    GL::useProgram(presentProgram_);
    // Sets the program that is in use, hence the useProgram before it. The sampler reads texture
    // unit 0.
    glUniform1i(glGetUniformLocation(presentProgram_, "u_texture"), 0);
    return true;
}

ES2Renderer::~ES2Renderer() {
    if (!context_) return;
    // The deletions act on the current context, so this one is made current first and released
    // last, after its objects are gone.
    context_->makeCurrent();
    if (defaultFramebuffer_) glDeleteFramebuffers(1, &defaultFramebuffer_);
    if (colorRenderbuffer_) GL::deleteTexture(colorRenderbuffer_);
    if (depthBuffer_) glDeleteRenderbuffers(1, &depthBuffer_);
    if (msaaFramebuffer_) glDeleteFramebuffers(1, &msaaFramebuffer_);
    if (msaaColorbuffer_) glDeleteRenderbuffers(1, &msaaColorbuffer_);
    if (presentProgram_) GL::deleteProgram(presentProgram_);
    context_.reset();
}

// Sizes the offscreen buffers to the context's surface. It can be called again after a size
// change: the object names are kept and only their storage is replaced. False means the
// framebuffer is incomplete.
bool ES2Renderer::resizeFromLayer() {
    backingWidth_ = context_->width();
    backingHeight_ = context_->height();

    const bool rgb565 = pixelFormat_ == GL_RGB565;
    GL::bindTexture2D(colorRenderbuffer_);
    // ES 2 without extensions samples a texture whose sides are not powers of two only with
    // clamped edges and a filter that uses no mipmaps. The default minifying filter expects
    // mipmaps, and none are made here.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The null pointer allocates storage without filling it, so the contents are undefined until
    // something is drawn.
    glTexImage2D(GL_TEXTURE_2D, 0, rgb565 ? GL_RGB : GL_RGBA, backingWidth_, backingHeight_, 0,
                 rgb565 ? GL_RGB : GL_RGBA, rgb565 ? GL_UNSIGNED_SHORT_5_6_5 : GL_UNSIGNED_BYTE, nullptr);
    GL::bindTexture2D(0);
    glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorRenderbuffer_, 0);

    // A depth format of 0 means no depth buffer, and therefore no stencil either.
    if (depthFormat_) {
        if (!depthBuffer_) {
            glGenRenderbuffers(1, &depthBuffer_);
            assertName(depthBuffer_, "Can't create depth buffer");
        }
        glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
        glRenderbufferStorage(GL_RENDERBUFFER, depthFormat_, backingWidth_, backingHeight_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
        if (depthFormat_ == kDepth24Stencil8) {
            // Other depth formats carry no stencil bits, so the framebuffer then has no stencil
            // attachment.
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
        }
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
    }
    WREN_CHECK_GL_ERROR();

    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (!complete) log("Failed to make complete framebuffer object 0x%X", glCheckFramebufferStatus(GL_FRAMEBUFFER));
    return complete;
}

// Expects this renderer's context to be current. The viewport and the four tests are saved and
// restored, while the copy program, blend function and vertex attribute setup stay as set here.
void ES2Renderer::present() {
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    const GLboolean depthTest = glIsEnabled(GL_DEPTH_TEST);
    const GLboolean stencilTest = glIsEnabled(GL_STENCIL_TEST);
    const GLboolean cullFace = glIsEnabled(GL_CULL_FACE);
    // Left on, these tests could clip or reject parts of the copy, since the game's settings were
    // meant for its own drawing.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_CULL_FACE);

    // Framebuffer 0 is the window surface.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, context_->width(), context_->height());
    // In strip order: bottom left, bottom right, top left, top right; two triangles that cover the
    // whole surface.
    static const GLfloat corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    GL::useProgram(presentProgram_);
    GL::bindTexture2D(colorRenderbuffer_);
    // Source times one plus destination times zero: the frame replaces what the surface held,
    // whatever its alpha.
    GL::blendFunc(GL_ONE, GL_ZERO);
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION);
    // With a buffer bound, the pointer below would be taken as an offset into it instead of the
    // address of the corners.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, corners);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // The colour texture must not stay bound while the next frame draws into it.
    GL::bindTexture2D(0);

    context_->swapBuffers();

    // init leaves multiSampling_ false, so this goes back to the default framebuffer; drawing
    // after present would otherwise land on the surface.
    glBindFramebuffer(GL_FRAMEBUFFER, multiSampling_ ? msaaFramebuffer_ : defaultFramebuffer_);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    if (scissor) glEnable(GL_SCISSOR_TEST);
    if (depthTest) glEnable(GL_DEPTH_TEST);
    if (stencilTest) glEnable(GL_STENCIL_TEST);
    if (cullFace) glEnable(GL_CULL_FACE);
}

std::string ES2Renderer::description() const {
    return formatString("<%s = %08zX | size = %ix%i>", "ES2Renderer", reinterpret_cast<size_t>(this), backingWidth_,
                        backingHeight_);
}

}  // namespace wren::platform
