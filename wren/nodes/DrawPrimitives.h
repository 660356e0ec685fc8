#pragma once

#include "wren/math/Color.h"
#include "wren/math/Vec2.h"

namespace wren {

// Immediate drawing with one shared program, outside the render queue.
namespace DrawPrimitives {

// Releases the shared program; the next call loads it again.
void free();
// A line strip, or a loop when `closePolygon`, in the current colour (opaque white).
void drawPoly(const Vec2* points, unsigned int numberOfPoints, bool closePolygon);
// A filled convex polygon.
void drawSolidPoly(const Vec2* points, unsigned int numberOfPoints, const Color4F& color);
void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);

}  // namespace DrawPrimitives

}  // namespace wren
