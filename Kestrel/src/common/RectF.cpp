/*
 * Resizes, tests, clips and moves rectangles by editing their two corners directly. The tests and
 * fits assume ordered corners, which repair() restores; no method here checks for them.
 */
#include "Kestrel/src/common/RectF.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kestrel {

void RectF::setWidth(float w) {
    // The centre is taken before either edge moves: 0 to 10 set to width 4 becomes 3 to 7.
    const float c = (lt.x + rb.x) / 2;
    lt.x = c - w / 2;
    rb.x = c + w / 2;
}

void RectF::setHeight(float h) {
    const float c = (lt.y + rb.y) / 2;
    lt.y = c - h / 2;
    rb.y = c + h / 2;
}

bool RectF::isRectCollided(const RectF& r) const {
    if (isPointInside(r.lt.x, r.lt.y) || isPointInside(r.rb.x, r.lt.y) ||
        isPointInside(r.lt.x, r.rb.y) || isPointInside(r.rb.x, r.rb.y)) {
        return true;
    }
    // Catches overlaps with no corner of r inside, such as two bars forming a cross.
    return rb.y > r.lt.y && lt.y < r.rb.y && r.lt.x < rb.x && lt.x < r.rb.x;
}

bool RectF::intersects(const RectF& r) const {
    // Compares doubled centre distance with summed widths: 0 to 4 and 4 to 6 give 6 < 6, so
    // touching is no overlap.
    return std::fabs(lt.x + rb.x - r.lt.x - r.rb.x) < (rb.x - lt.x) + (r.rb.x - r.lt.x) &&
           std::fabs(lt.y + rb.y - r.lt.y - r.rb.y) < (rb.y - lt.y) + (r.rb.y - r.lt.y);
}

void RectF::clipAgainst(const RectF& r) {
    rb.x = std::min(rb.x, r.rb.x);
    rb.y = std::min(rb.y, r.rb.y);
    lt.x = std::max(lt.x, r.lt.x);
    lt.y = std::max(lt.y, r.lt.y);
    // Disjoint input leaves the corners crossed: 0 to 2 against 5 to 6 gives 5 to 2, collapsed
    // here to 2.
    if (rb.y < lt.y) lt.y = rb.y;
    if (rb.x < lt.x) lt.x = rb.x;
}

bool RectF::constrainTo(const RectF& r) {
    if (r.getWidth() < getWidth() || r.getHeight() < getHeight()) return false;
    Vector2F shift;
    if (rb.x > r.rb.x) shift.x = r.rb.x - rb.x;
    if (rb.y > r.rb.y) shift.y = r.rb.y - rb.y;
    lt = lt + shift;
    rb = rb + shift;
    shift.set(0, 0);
    if (lt.x < r.lt.x) shift.x = r.lt.x - lt.x;
    if (lt.y < r.lt.y) shift.y = r.lt.y - lt.y;
    lt = lt + shift;
    rb = rb + shift;
    return true;
}

void RectF::repair() {
    if (rb.x < lt.x) std::swap(lt.x, rb.x);
    if (rb.y < lt.y) std::swap(lt.y, rb.y);
}

void RectF::addInternalPoint(float x, float y) {
    if (x > rb.x) rb.x = x;
    if (y > rb.y) rb.y = y;
    if (x < lt.x) lt.x = x;
    if (y < lt.y) lt.y = y;
}

RectF& RectF::moveTo(const Vector2F& v) {
    const Vector2F shift = v - getCenter();
    lt = lt + shift;
    rb = rb + shift;
    return *this;
}

}  // namespace kestrel
