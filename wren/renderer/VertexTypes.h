#pragma once

#include "wren/math/Color.h"
#include "wren/math/Vec3.h"

namespace wren {

struct Tex2F {
    float u = 0.0f;
    float v = 0.0f;
};

// One vertex of all batched 2D drawing: position, colour, texture coordinates.
struct V3F_C4B_T2F {
    Vec3 vertices;
    Color4B colors;
    Tex2F texCoords;
};

// Vertices in the order top-left, bottom-left, top-right, bottom-right.
struct V3F_C4B_T2F_Quad {
    V3F_C4B_T2F tl;
    V3F_C4B_T2F bl;
    V3F_C4B_T2F tr;
    V3F_C4B_T2F br;
};

static_assert(sizeof(V3F_C4B_T2F) == 24, "the vertex format is 24 bytes");
static_assert(sizeof(V3F_C4B_T2F_Quad) == 96, "a quad is 96 bytes");

}  // namespace wren
