/*
 * Creates the native view, keeps its pixel size in step with the renderer and presents finished
 * frames. The create overloads end in one that runs init, which makes the renderer through
 * setupSurface and then sizes its storage. From then on frame_ holds the view's rectangle in view
 * points and size_ the backing size in pixels, and the convert functions map from the first to the
 * second. layoutSubviews renews the storage and draws at once, while swapBuffers ends a frame.
 */
#include "wren/platform/linux/RenderView.h"

#include "wren/base/Director.h"
#include "wren/platform/linux/ES2Renderer.h"
#include "wren/platform/linux/GLContext.h"
#include "wren/platform/linux/MoviePlayer.h"
#include "wren/renderer/GLExtensions.h"

#include <GLES2/gl2ext.h>
#include <SDL.h>

#include <cstdio>

namespace wren::platform {

const char* const RenderView::kColorFormatRGB565 = "EAGLColorFormat565";
const char* const RenderView::kColorFormatRGBA8 = "EAGLColorFormatRGBA8";

RenderView* RenderView::create(const Rect& frame) {
    Options options;
    options.frame = frame;
    return create(options);
}

RenderView* RenderView::create(const Rect& frame, const std::string& pixelFormat) {
    Options options;
    options.frame = frame;
    options.pixelFormat = pixelFormat;
    return create(options);
}

RenderView* RenderView::create(const Rect& frame, const std::string& pixelFormat, GLenum depthFormat) {
    Options options;
    options.frame = frame;
    options.pixelFormat = pixelFormat;
    options.depthFormat = depthFormat;
    return create(options);
}

RenderView* RenderView::create(const Options& options) {
    // The reference from new is given up either way: at once when init fails, or later through
    // autorelease, so a caller that keeps the view must retain it.
    auto* view = new RenderView();
    if (!view->init(options)) {
        view->release();
        return nullptr;
    }
    view->autorelease();
    return view;
}

GLenum RenderView::convertPixelFormat(const std::string& pixelFormat) {
    return pixelFormat == kColorFormatRGB565 ? GL_RGB565 : GL_RGBA8_OES;
}

bool RenderView::init(const Options& options) {
    isUseUITextField_ = true;
    pixelformat_ = options.pixelFormat;
    depthFormat_ = options.depthFormat;
    multiSampling_ = options.multiSampling;
    requestedSamples_ = options.numberOfSamples;
    preserveBackbuffer_ = options.preserveBackbuffer;
    headless_ = options.headless;
    title_ = options.title;
    frame_ = options.frame;
    // setupSurface reads the members set above, not the options, so they have to be filled in
    // first.
    if (!setupSurface()) return false;
    originalRect_ = frame_;
    // A window starts out taking text; text belongs to the view only while it is first
    // responder.
    if (!headless_) SDL_StopTextInput();
    // The first layout: the colour storage gets its size. (The frame drawn by a later
    // layout needs an installed GL view, so none is drawn here.)
    renderer_->resizeFromLayer();
    size_ = Size(static_cast<float>(renderer_->backingWidth()), static_cast<float>(renderer_->backingHeight()));
    return true;
}

bool RenderView::setupSurface() {
    GLContextOptions surface;
    surface.width = static_cast<int>(frame_.size.width);
    surface.height = static_cast<int>(frame_.size.height);
    surface.headless = headless_;
    surface.title = title_;
    renderer_ = ES2Renderer::create(depthFormat_, convertPixelFormat(pixelformat_), multiSampling_,
                                    requestedSamples_, surface);
    if (!renderer_) {
        log("OpenGL ES 2.O is required.");
        return false;
    }
    // From here on the flag tells what the renderer set up, which may differ from what was asked
    // for.
    multiSampling_ = renderer_->isMultiSampling();
    // Borrowed from the renderer, so it must not be used after renderer_ is gone.
    context_ = renderer_->context();
    discardFramebufferSupported_ = true;
    // Reading an error also clears it, so it is not blamed on later GL calls. It is only printed;
    // the view is still created.
    const GLenum error = glGetError();
    if (error) std::printf("OpenGL error 0x%04X in %s %d\n", error, __PRETTY_FUNCTION__, __LINE__);
    return true;
}

// The loop walks a copy because removeFromSuperview calls removeSubview, which erases from
// subviews_ meanwhile.
RenderView::~RenderView() {
    // The views laid over this one must not point back at it.
    for (MovieView* view : Vector<MovieView*>(subviews_)) view->removeFromSuperview();
}

void RenderView::addSubview(MovieView* view) {
    // A view already in the list is not added again, so one removeSubview undoes any number of
    // adds.
    if (view && !subviews_.contains(view)) subviews_.pushBack(view);
}

void RenderView::removeSubview(MovieView* view) { subviews_.eraseObject(view); }

int RenderView::getWidth() const { return context_ ? context_->width() : static_cast<int>(frame_.size.width); }

int RenderView::getHeight() const { return context_ ? context_->height() : static_cast<int>(frame_.size.height); }

bool RenderView::makeContextCurrent() { return context_ && context_->makeCurrent(); }

// Drawing comes last so that the frame lands in storage of the new size. frame_ stays as it is, so
// the same view points now map to the new pixel size.
void RenderView::layoutSubviews() {
    renderer_->resizeFromLayer();
    size_ = Size(static_cast<float>(renderer_->backingWidth()), static_cast<float>(renderer_->backingHeight()));
    Director::getInstance()->drawScene();
}

void RenderView::swapBuffers() {
    if (!renderer_) return;
    if (discardFramebufferSupported_ && depthFormat_ != 0) {
        // The depth contents are not needed after the frame; saying so spares the
        // GPU writing them back.
        const GLenum attachments[] = {GL_DEPTH_ATTACHMENT};
        glext::discardFramebuffer(GL_FRAMEBUFFER, 1, attachments);
    }
    renderer_->present();
}

// With a frame at (10, 20) of 568 by 320 points and a surface of 1136 by 640 pixels, the point
// (152, 100) becomes (142 / 568 * 1136, 80 / 320 * 640) = (284, 160). The frame's width and height
// must not be zero.
Vec2 RenderView::convertPointFromViewToSurface(const Vec2& point) const {
    const Rect& bounds = frame_;
    return Vec2((point.x - bounds.origin.x) / bounds.size.width * size_.width,
                (point.y - bounds.origin.y) / bounds.size.height * size_.height);
}

// The origin is shifted and scaled like a point; the size is only scaled, since an extent does not
// depend on where the frame starts.
Rect RenderView::convertRectFromViewToSurface(const Rect& rect) const {
    const Rect& bounds = frame_;
    return Rect((rect.origin.x - bounds.origin.x) / bounds.size.width * size_.width,
                (rect.origin.y - bounds.origin.y) / bounds.size.height * size_.height,
                rect.size.width * size_.width / bounds.size.width, rect.size.height * size_.height / bounds.size.height);
}

}  // namespace wren::platform
