#pragma once

#include "wren/base/EventTouch.h"
#include "wren/base/Ref.h"
#include "wren/math/Geometry.h"
#include "wren/math/Vec2.h"

#include <cstdint>
#include <string>

namespace wren {

namespace platform {
class RenderView;
}

enum class ResolutionPolicy : int32_t {
    // The design fills the frame, stretched: both scales independent.
    EXACT_FIT = 0,
    // The frame is filled; the design is cropped on one axis.
    NO_BORDER = 1,
    // The whole design is visible, with borders on one axis.
    SHOW_ALL = 2,
    // The vertical scale wins; the design width is recomputed to fill the frame.
    FIXED_HEIGHT = 3,
    // The horizontal scale wins; the design height is recomputed to fill the frame.
    FIXED_WIDTH = 4,
    UNSET = 5,
};

// The platform-independent half of the engine's window onto the screen: the frame
// in pixels, the design resolution in points, and how one is fitted to the other.
class GLViewProtocol {
public:
    GLViewProtocol() = default;
    virtual ~GLViewProtocol() = default;
    GLViewProtocol(const GLViewProtocol&) = delete;
    GLViewProtocol& operator=(const GLViewProtocol&) = delete;

    virtual void end() = 0;
    virtual bool isOpenGLReady() = 0;
    virtual void swapBuffers() = 0;
    virtual void setIMEKeyboardState(bool open) = 0;
    // The director calls it at the start of every frame.
    virtual void pollInputEvents() {}

    virtual Size getFrameSize() const { return screenSize_; }
    // Sets the frame and the design resolution to the same size.
    virtual void setFrameSize(float width, float height);
    virtual Size getVisibleSize() const;
    virtual Vec2 getVisibleOrigin() const;
    virtual Rect getVisibleRect() const;
    virtual void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    virtual const Size& getDesignResolutionSize() const { return designResolutionSize_; }
    virtual void setViewPortInPoints(float x, float y, float w, float h);
    virtual void setScissorInPoints(float x, float y, float w, float h);
    virtual bool isScissorEnabled();
    virtual Rect getScissorRect() const;
    virtual void setViewName(const std::string& name) { viewName_ = name; }

    // Platform touches: `num` entries of the platform's identifier of each finger and
    // its position in pixels of the frame, origin top left. Each call dispatches at
    // most one touch event; the fingers share five touch slots, and a finger that
    // finds none free is ignored until it lifts.
    virtual void handleTouchesBegin(int num, const intptr_t ids[], const float xs[], const float ys[]);
    virtual void handleTouchesMove(int num, const intptr_t ids[], const float xs[], const float ys[]);
    virtual void handleTouchesEnd(int num, const intptr_t ids[], const float xs[], const float ys[]);
    virtual void handleTouchesCancel(int num, const intptr_t ids[], const float xs[], const float ys[]);

    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    ResolutionPolicy getResolutionPolicy() const { return resolutionPolicy_; }
    const Rect& getViewPortRect() const { return viewPortRect_; }
    const std::string& getViewName() const { return viewName_; }

protected:
    void updateDesignResolutionSize();
    void handleTouchesOfEndOrCancel(EventTouch::EventCode eventCode, int num, const intptr_t ids[],
                                    const float xs[], const float ys[]);

    Size screenSize_;
    Size designResolutionSize_;
    Rect viewPortRect_;
    std::string viewName_;
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
    ResolutionPolicy resolutionPolicy_ = ResolutionPolicy::UNSET;
};

// The GL view over the platform's render view, installed in the director.
class GLView : public GLViewProtocol, public Ref {
public:
    // Wraps an existing render view: frame and design size become its pixel size.
    static GLView* createWithRenderView(platform::RenderView* renderView);
    // A full-screen view with a render view of its own (RGB565, packed depth-stencil).
    static GLView* create(const std::string& viewName);

    ~GLView() override;

    void end() override;
    bool isOpenGLReady() override { return renderView_ != nullptr; }
    void swapBuffers() override;
    void setIMEKeyboardState(bool open) override;

    float getContentScaleFactor() const;
    platform::RenderView* getRenderView() const { return renderView_; }

protected:
    GLView() = default;
    bool initWithRenderView(platform::RenderView* renderView);

    platform::RenderView* renderView_ = nullptr;
};

}  // namespace wren
