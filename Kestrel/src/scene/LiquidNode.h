#pragma once

#include <cstdint>

#include "Kestrel/src/common/Vector2F.h"

namespace kestrel {

// A water surface over the cells of a grid. The layer has no such node yet; what it
// would read of its grid is this filter's.
class LiquidNode {
public:
    class GridFilter {
    public:
        virtual ~GridFilter() = default;
        // Whether the cell holds no water.
        virtual bool isDry(int32_t column, int32_t row) = 0;
        // The two triangles of the cell's water surface, six scene points; their count.
        virtual int32_t cellQuad(Vector2F* out, int32_t column, int32_t row) = 0;
    };
};

}  // namespace kestrel
