/*
 * Converts a map cell to its scene point.
 */
#include "src/fight/grid/Coord.h"

#include "src/fight/grid/MapTransforms.h"

kestrel::Vector2F Coord::toScene() const {
    kestrel::Vector2F p(static_cast<float>(x) * 0.5f, static_cast<float>(y) * 0.5f);
    // In map units, before the transform: cell (20, 20) gives (10, 10) odd, (9.75, 9.75) even.
    if (!odd) {
        p.x -= 0.25f;
        p.y -= 0.25f;
    }
    mapToSceneMatrix().transformVector2D(p);
    return p;
}
