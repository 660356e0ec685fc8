/*
 * Keeps a finger's start, previous and current points as given, and converts them through the
 * Director only when a GL location is asked for.
 */
#include "wren/base/Touch.h"

#include "wren/base/Director.h"

namespace wren {

void Touch::setTouchInfo(int32_t id, float x, float y) {
    id_ = id;
    // Saved before point_ is overwritten, since the other order would make both equal.
    previousPoint_ = point_;
    point_ = Vec2(x, y);
    if (!startPointCaptured_) {
        startPoint_ = point_;
        startPointCaptured_ = true;
    }
}

Vec2 Touch::getLocation() const { return Director::getInstance()->convertToGL(point_); }

Vec2 Touch::getPreviousLocation() const { return Director::getInstance()->convertToGL(previousPoint_); }

Vec2 Touch::getStartLocation() const { return Director::getInstance()->convertToGL(startPoint_); }

}  // namespace wren
