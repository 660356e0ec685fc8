/*
 * Converts points between cell coordinates and the scene plane with two matrices, each chained
 * from simple factors on first use and then handed out by reference. The change between cells and
 * map units happens in the two conversion functions, outside the matrices, so code that takes a
 * matrix directly has to halve or double by itself.
 */
#include "src/fight/grid/MapTransforms.h"

#include <initializer_list>

#include "src/fight/grid/Coord.h"

namespace {

constexpr float kQuarterTurn = 0.7853982f;
// The first 0.5 turns cells into map units, the second halves the extent: 40 cells give 10.
constexpr float kHalfWidth = static_cast<float>(kMapSize.x) * 0.5f * 0.5f;
constexpr float kHalfHeight = static_cast<float>(kMapSize.y) * 0.5f * 0.5f;

kestrel::Matrix3F translation(float x, float y) {
    return kestrel::Matrix3F().buildTranslate2D({x, y});
}
kestrel::Matrix3F rotation(float radians) {
    return kestrel::Matrix3F().buildRotation2D(radians);
}
kestrel::Matrix3F scale(float x, float y) {
    return kestrel::Matrix3F().buildScale2D({x, y});
}

// The factors appended one after the other: a point passes through them in order.
kestrel::Matrix3F chain(std::initializer_list<kestrel::Matrix3F> factors) {
    kestrel::Matrix3F m = kestrel::Matrix3F::IDENTITY;
    for (const kestrel::Matrix3F& factor : factors) m.multiply(m, factor);
    return m;
}

}  // namespace

const kestrel::Matrix3F& mapToSceneMatrix() {
    // The added 0.25 is half a cell: cell 3 is 1.5 in map units and enters the turn as 1.75, its
    // centre.
    static const kestrel::Matrix3F m = chain({translation(-kHalfWidth + 0.25f, -kHalfHeight + 0.25f),
                                              rotation(kQuarterTurn), scale(0.8485363f, 0.60114557f)});
    return m;
}

// Undoes the forward steps in reverse order with reciprocal scales (1 / 0.8485363 is about
// 1.1785), so both matrices have to change together.
const kestrel::Matrix3F& sceneToMapMatrix() {
    // No quarter-unit shift on the way back (see the header).
    static const kestrel::Matrix3F m = chain({scale(1.1784999f, 1.6634905f), rotation(-kQuarterTurn),
                                              translation(kHalfWidth, kHalfHeight)});
    return m;
}

kestrel::Vector2F cellToScene(float cellX, float cellY) {
    kestrel::Vector2F p(cellX * 0.5f, cellY * 0.5f);
    mapToSceneMatrix().transformVector2D(p);
    return p;
}

XPoint<float> sceneToCell(float sceneX, float sceneY) {
    kestrel::Vector2F g(sceneX, sceneY);
    sceneToMapMatrix().transformVector2D(g);
    return {g.x * 2.0f, g.y * 2.0f};
}
