#pragma once

#include "wren/base/Ref.h"
#include "wren/base/Vector.h"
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
class MovieView;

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

    // Opening and closing the keyboard. A desktop has no keyboard on screen: the view
    // takes text from the window while it is first responder (a headless view only
    // records it), and posts the keyboard notices of a keyboard of no height at its
    // bottom edge that comes and goes at once.
    bool becomeFirstResponder();
    bool resignFirstResponder();
    bool isFirstResponder() const { return !isUseUITextField_; }
    // Whether the window delivers text input now.
    bool isTextInputActive() const { return textInputActive_; }

    // ---- keyboard text, as the window's text input reports it ----
    // Typed or committed text, as UTF-8 to the IME dispatcher.
    void insertText(const std::string& text);
    void deleteBackward();
    // Provisional text an input method is composing; empty text ends the composition.
    void setMarkedText(const std::string& text);
    // Commits the provisional text.
    void unmarkText();
    bool hasMarkedText() const { return hasMarkedText_; }
    const std::string& markedText() const { return markedText_; }

    enum class KeyboardNotice { WillShow, DidShow, WillHide, DidHide };
    // A keyboard notice with the keyboard's frames in this view's coordinates (points,
    // origin top left): converted to GL-view coordinates and sent to the IME dispatcher.
    void onKeyboardNotification(KeyboardNotice notice, const Rect& begin, const Rect& end, float duration);
    // Where the caret is said to be while the keyboard is shown.
    const Rect& caretRect() const { return caretRect_; }
    // The size of the system's small font, which the caret keeps above the keyboard.
    static constexpr float kSmallSystemFontSize = 12.0f;

    // The keyboard's frames turned with the interface (status bar orientation 1 to 4)
    // into GL-view coordinates, and the height the caret is measured from.
    struct KeyboardFrames {
        Rect begin;
        Rect end;
        float reference = 0.0f;
    };
    static KeyboardFrames convertKeyboardFrames(const Rect& begin, const Rect& end, int orientation,
                                                const Size& viewSize, float contentScaleFactor, float viewportY,
                                                float scaleX, float scaleY);

    // Views laid over the GL surface (a movie's), in the order added; each is held
    // until removed (MovieView::addToSuperview and removeFromSuperview call these).
    void addSubview(MovieView* view);
    void removeSubview(MovieView* view);
    const Vector<MovieView*>& getSubviews() const { return subviews_; }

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
    void setTextInputActive(bool active);
    void postKeyboardNotices(bool show);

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
    bool textInputActive_ = false;
    bool hasMarkedText_ = false;
    std::string markedText_;
    Rect caretRect_;
    Vector<MovieView*> subviews_;
};

}  // namespace wren::platform
