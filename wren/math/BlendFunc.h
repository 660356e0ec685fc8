/*
 * Holds the two factors that glBlendFunc takes as one comparable value, and names the four pairs
 * that the rest of the engine can pick from.
 */
#pragma once

#include <GLES2/gl2.h>

namespace wren {

// Source and destination factors of glBlendFunc.
struct BlendFunc {
    GLenum src = GL_ONE;
    GLenum dst = GL_ZERO;

    constexpr bool operator==(const BlendFunc&) const = default;

    static const BlendFunc DISABLE;
    static const BlendFunc ALPHA_PREMULTIPLIED;
    static const BlendFunc ALPHA_NON_PREMULTIPLIED;
    static const BlendFunc ADDITIVE;
};

inline const BlendFunc BlendFunc::DISABLE{GL_ONE, GL_ZERO};
// Here the colour already carries its alpha, so the source enters at full weight; multiplying by
// GL_SRC_ALPHA would darken it twice.
inline const BlendFunc BlendFunc::ALPHA_PREMULTIPLIED{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
inline const BlendFunc BlendFunc::ALPHA_NON_PREMULTIPLIED{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
inline const BlendFunc BlendFunc::ADDITIVE{GL_SRC_ALPHA, GL_ONE};

} // namespace wren
