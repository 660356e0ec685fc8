// The platform half of GLView: the view over the Linux render view.
#include "wren/platform/GLView.h"

#include "wren/platform/linux/DirectorCaller.h"
#include "wren/platform/linux/GLContext.h"
#include "wren/platform/linux/RenderView.h"

namespace wren {

GLView* GLView::createWithRenderView(platform::RenderView* renderView) {
    auto* view = new GLView();
    if (!view->initWithRenderView(renderView)) {
        view->release();
        return nullptr;
    }
    view->autorelease();
    return view;
}

GLView* GLView::create(const std::string&) {
    // The "main screen" here is a window of the default frame, or an off-screen
    // surface of that size when no display server is available.
    platform::RenderView::Options options;
    options.pixelFormat = platform::RenderView::kColorFormatRGB565;
    options.depthFormat = platform::RenderView::kDepth24Stencil8;
    options.headless = !platform::GLContext::displayAvailable();
    platform::RenderView* renderView = platform::RenderView::create(options);
    if (!renderView) return nullptr;
    return createWithRenderView(renderView);
}

bool GLView::initWithRenderView(platform::RenderView* renderView) {
    if (!renderView) return false;
    assignRetained(renderView_, renderView);
    setFrameSize(static_cast<float>(renderView->getWidth()), static_cast<float>(renderView->getHeight()));
    return true;
}

GLView::~GLView() { safeRelease(renderView_); }

void GLView::end() {
    DirectorCaller::destroy();
    safeRelease(renderView_);
}

void GLView::swapBuffers() {
    if (renderView_) renderView_->swapBuffers();
}

void GLView::setIMEKeyboardState(bool open) {
    if (!renderView_) return;
    if (open) {
        renderView_->becomeFirstResponder();
    } else {
        renderView_->resignFirstResponder();
    }
}

float GLView::getContentScaleFactor() const { return renderView_ ? renderView_->getContentScaleFactor() : 1.0f; }

}  // namespace wren
