#pragma once

#include "wren/base/Ref.h"
#include "wren/math/Geometry.h"
#include "wren/math/Vec2.h"

#include <GLES2/gl2.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace wren::platform {

class ES2Renderer;
class GLContext;

// The native view the engine draws into: it owns the renderer object with the GL
// context and framebuffers, and presents each frame.
class RenderView : public Ref {
public:
    // Colour formats of the drawable.
    static const char* const kColorFormatRGB565;
    static const char* const kColorFormatRGBA8;
    // The packed 24-bit depth and 8-bit stencil format.
    static constexpr GLenum kDepth24Stencil8 = 0x88F0;

    struct Options {
        Rect frame{0, 0, 1136, 640};
        std::string pixelFormat = kColorFormatRGB565;
        GLenum depthFormat = 0;
        bool preserveBackbuffer = false;
        bool multiSampling = false;
        unsigned int numberOfSamples = 0;
        // Headless views draw into an off-screen surface that stays readable.
        bool headless = true;
        std::string title = "Skyfort";
    };

    // Autoreleased; null (with "OpenGL ES 2.O is required.") when no context can be made.
    static RenderView* create(const Rect& frame);
    static RenderView* create(const Rect& frame, const std::string& pixelFormat);
    static RenderView* create(const Rect& frame, const std::string& pixelFormat, GLenum depthFormat);
    static RenderView* create(const Options& options);

    ~RenderView() override;

    // Surface size in pixels.
    int getWidth() const;
    int getHeight() const;
    float getContentScaleFactor() const { return 1.0f; }
    const Rect& getFrame() const { return frame_; }

    void swapBuffers();
    bool makeContextCurrent();
    // A size change: new storage, then one immediate frame.
    void layoutSubviews();

    Size surfaceSize() const { return size_; }
    const std::string& pixelFormat() const { return pixelformat_; }
    GLenum depthFormat() const { return depthFormat_; }
    GLContext* context() const { return context_; }
    ES2Renderer* renderer() const { return renderer_.get(); }
    bool isMultiSampling() const { return multiSampling_; }
    void setMultiSampling(bool multiSampling) { multiSampling_ = multiSampling; }
    bool isKeyboardShown() const { return isKeyboardShown_; }
    bool isHeadless() const { return headless_; }

    Vec2 convertPointFromViewToSurface(const Vec2& point) const;
    Rect convertRectFromViewToSurface(const Rect& rect) const;

    bool becomeFirstResponder();
    bool resignFirstResponder();

    // One finger as the window reports it: an identity that stays the same while
    // the finger is down, and its position in view points, origin top left.
    struct TouchPoint {
        intptr_t id = 0;
        float x = 0;
        float y = 0;
    };
    // At most this many touches of one call are passed on.
    static constexpr size_t kMaxTouchesPerEvent = 10;
    // Touch input: forwarded, in pixels, to the director's GL view.
    void touchesBegan(const TouchPoint* touches, size_t count);
    void touchesMoved(const TouchPoint* touches, size_t count);
    void touchesEnded(const TouchPoint* touches, size_t count);
    void touchesCancelled(const TouchPoint* touches, size_t count);

    static GLenum convertPixelFormat(const std::string& pixelFormat);

private:
    RenderView() = default;
    bool init(const Options& options);
    bool setupSurface();

    std::unique_ptr<ES2Renderer> renderer_;
    GLContext* context_ = nullptr;
    std::string pixelformat_;
    GLenum depthFormat_ = 0;
    bool preserveBackbuffer_ = false;
    Size size_;
    bool discardFramebufferSupported_ = false;
    unsigned int requestedSamples_ = 0;
    bool isUseUITextField_ = true;
    bool isKeyboardShown_ = false;
    bool multiSampling_ = false;
    bool headless_ = true;
    std::string title_;
    Rect frame_;
    Rect originalRect_;
};

}  // namespace wren::platform
