/*
 * Declares a render command that holds an atlas, shader, blending and model-view matrix from
 * init() until execute() draws with them.
 */
#pragma once

#include "wren/math/BlendFunc.h"
#include "wren/math/Mat4.h"
#include "wren/renderer/RenderCommand.h"

#include <GLES2/gl2.h>

namespace wren {

class GLProgram;
class TextureAtlas;

// Draws a whole texture atlas with one call.
class BatchCommand : public RenderCommand {
public:
    BatchCommand() { type_ = Type::BATCH; }

    void init(float globalOrder, GLProgram* shader, const BlendFunc& blendType, TextureAtlas* textureAtlas,
              const Mat4& modelViewTransform);
    void execute();

private:
    GLuint textureID_ = 0;
    // Stored as a plain pointer and not retained, like the atlas, so both must outlive execute().
    GLProgram* shader_ = nullptr;
    BlendFunc blendType_ = BlendFunc::DISABLE;
    TextureAtlas* textureAtlas_ = nullptr;
    Mat4 mv_;
};

}  // namespace wren
