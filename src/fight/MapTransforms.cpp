/*
 * Converts between grid cells and scene points, with one matrix for each direction, built on first
 * use and then kept. Both matrices work in units of half a cell index, so the cell functions halve
 * on the way in and double on the way out.
 */
#include "src/fight/MapTransforms.h"

#include "src/fight/Coord.h"

namespace {

// A quarter of pi in radians, which is 45 degrees.
constexpr float kQuarterTurn = 0.7853982f;

kestrel::Matrix3F appended(const kestrel::Matrix3F& m, const kestrel::Matrix3F& factor) {
    kestrel::Matrix3F out;
    m.multiply(out, factor);
    return out;
}

kestrel::Matrix3F buildMapToScene() {
    // The first 0.5 turns cells into matrix units, the second takes half the extent, which puts
    // the map's middle at the origin before the turn.
    const float halfWidth = static_cast<float>(kMapSize.x) * 0.5f * 0.5f;
    const float halfHeight = static_cast<float>(kMapSize.y) * 0.5f * 0.5f;
    kestrel::Matrix3F factor;
    kestrel::Matrix3F m = kestrel::Matrix3F::IDENTITY;
    m = appended(m, factor.buildTranslate2D({-halfWidth + 0.25f, -halfHeight + 0.25f}));
    m = appended(m, factor.buildRotation2D(kQuarterTurn));
    m = appended(m, factor.buildScale2D({0.8485363f, 0.60114557f}));
    return m;
}

kestrel::Matrix3F buildSceneToMap() {
    const float halfWidth = static_cast<float>(kMapSize.x) * 0.5f * 0.5f;
    const float halfHeight = static_cast<float>(kMapSize.y) * 0.5f * 0.5f;
    kestrel::Matrix3F factor;
    kestrel::Matrix3F m = kestrel::Matrix3F::IDENTITY;
    // The steps of buildMapToScene undone in reverse order; these factors are the reciprocals of
    // its scales, so change both together.
    m = appended(m, factor.buildScale2D({1.1784999f, 1.6634905f}));
    m = appended(m, factor.buildRotation2D(-kQuarterTurn));
    m = appended(m, factor.buildTranslate2D({halfWidth, halfHeight}));
    return m;
}

}  // namespace

const kestrel::Matrix3F& mapToSceneMatrix() {
    static const kestrel::Matrix3F m = buildMapToScene();
    return m;
}

const kestrel::Matrix3F& sceneToMapMatrix() {
    static const kestrel::Matrix3F m = buildSceneToMap();
    return m;
}

kestrel::Vector2F cellToScene(float cellX, float cellY) {
    kestrel::Vector2F p(cellX * 0.5f, cellY * 0.5f);
    mapToSceneMatrix().transformVector2D(p);
    return p;
}

// The 0.25 added on the way to the scene is not taken off here, so cell (10, 4) comes back as
// about (10.5, 4.5), the middle of the cell.
XPoint<float> sceneToCell(float sceneX, float sceneY) {
    kestrel::Vector2F g(sceneX, sceneY);
    sceneToMapMatrix().transformVector2D(g);
    return {g.x * 2.0f, g.y * 2.0f};
}
