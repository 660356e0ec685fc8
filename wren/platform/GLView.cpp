/*
 * Fits a design coordinate space onto the frame in pixels. The frame size and the design size with
 * its policy yield two scales and a centred view port rectangle, which are then shared by the
 * visible-area queries and the GL view port and scissor calls. The frame size has to be set first,
 * because setting it overwrites the design size and leaves the scales and the rectangle as they
 * were.
 */
#include "wren/platform/GLView.h"

#include "wren/base/Director.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>

namespace wren {

void GLViewProtocol::setFrameSize(float width, float height) {
    screenSize_ = Size(width, height);
    designResolutionSize_ = Size(width, height);
}

void GLViewProtocol::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    // A zero side leaves the previous size and policy in force.
    if (width == 0.0f || height == 0.0f) return;
    designResolutionSize_ = Size(width, height);
    resolutionPolicy_ = policy;
    updateDesignResolutionSize();
}

void GLViewProtocol::updateDesignResolutionSize() {
    if (screenSize_.width <= 0.0f || screenSize_.height <= 0.0f || designResolutionSize_.width <= 0.0f ||
        designResolutionSize_.height <= 0.0f) {
        return;
    }
    scaleX_ = screenSize_.width / designResolutionSize_.width;
    scaleY_ = screenSize_.height / designResolutionSize_.height;

    switch (resolutionPolicy_) {
        case ResolutionPolicy::NO_BORDER:
            // The larger scale covers the frame and crops the overflow: a 960x640 design in a
            // 1920x1080 frame gets scale 2, a 1920x1280 view port and y = -100.
            scaleX_ = scaleY_ = std::max(scaleX_, scaleY_);
            break;
        case ResolutionPolicy::SHOW_ALL:
            scaleX_ = scaleY_ = std::min(scaleX_, scaleY_);
            break;
        case ResolutionPolicy::FIXED_HEIGHT:
            scaleX_ = scaleY_;
            // Rounded up so that the area still spans the frame: 1920 / 1.6875 = 1137.8 becomes
            // 1138. The stored design width is replaced.
            designResolutionSize_.width = std::ceil(screenSize_.width / scaleX_);
            break;
        case ResolutionPolicy::FIXED_WIDTH:
            scaleY_ = scaleX_;
            designResolutionSize_.height = std::ceil(screenSize_.height / scaleY_);
            break;
        default:
            // Both scales stay independent, so the design fills the frame, stretched if the
            // proportions differ.
            break;
    }

    // The design area is centred in the frame.
    const float viewPortW = designResolutionSize_.width * scaleX_;
    const float viewPortH = designResolutionSize_.height * scaleY_;
    viewPortRect_.setRect((screenSize_.width - viewPortW) / 2, (screenSize_.height - viewPortH) / 2, viewPortW,
                          viewPortH);

    // Comes last, and passes the size as adjusted by the policy above.
    Director::getInstance()->applyDesignResolution(getDesignResolutionSize());
}

Size GLViewProtocol::getVisibleSize() const {
    if (resolutionPolicy_ == ResolutionPolicy::NO_BORDER) {
        return Size(screenSize_.width / scaleX_, screenSize_.height / scaleY_);
    }
    return designResolutionSize_;
}

Vec2 GLViewProtocol::getVisibleOrigin() const {
    if (resolutionPolicy_ == ResolutionPolicy::NO_BORDER) {
        // Half of the cropped part, in design units: (640 - 1080 / 2) / 2 = 50 in the example
        // above.
        return Vec2((designResolutionSize_.width - screenSize_.width / scaleX_) / 2,
                    (designResolutionSize_.height - screenSize_.height / scaleY_) / 2);
    }
    return Vec2(0, 0);
}

Rect GLViewProtocol::getVisibleRect() const { return Rect(getVisibleOrigin(), getVisibleSize()); }

void GLViewProtocol::setViewPortInPoints(float x, float y, float w, float h) {
    glViewport(static_cast<GLint>(x * scaleX_ + viewPortRect_.origin.x),
               static_cast<GLint>(y * scaleY_ + viewPortRect_.origin.y), static_cast<GLsizei>(w * scaleX_),
               static_cast<GLsizei>(h * scaleY_));
}

void GLViewProtocol::setScissorInPoints(float x, float y, float w, float h) {
    glScissor(static_cast<GLint>(x * scaleX_ + viewPortRect_.origin.x),
              static_cast<GLint>(y * scaleY_ + viewPortRect_.origin.y), static_cast<GLsizei>(w * scaleX_),
              static_cast<GLsizei>(h * scaleY_));
}

bool GLViewProtocol::isScissorEnabled() { return glIsEnabled(GL_SCISSOR_TEST) != GL_FALSE; }

Rect GLViewProtocol::getScissorRect() const {
    GLfloat box[4] = {0, 0, 0, 0};
    glGetFloatv(GL_SCISSOR_BOX, box);
    // Inverts setScissorInPoints, except for the fractions of a pixel cut off there.
    return Rect((box[0] - viewPortRect_.origin.x) / scaleX_, (box[1] - viewPortRect_.origin.y) / scaleY_,
                box[2] / scaleX_, box[3] / scaleY_);
}

}  // namespace wren
