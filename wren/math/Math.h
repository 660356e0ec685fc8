#pragma once

// Everything of the engine's value types in one include.
#include "wren/math/AffineTransform.h"
#include "wren/math/BlendFunc.h"
#include "wren/math/Color.h"
#include "wren/math/Geometry.h"
#include "wren/math/Mat4.h"
#include "wren/math/MathUtil.h"
#include "wren/math/Vec2.h"
#include "wren/math/Vec3.h"
#include "wren/math/Vec4.h"
