/*
 * Records what one atlas draw needs in init() and replays it in execute(): shader and uniforms
 * first, then texture, blending and quads.
 */
#include "wren/renderer/BatchCommand.h"

#include "wren/renderer/GLProgram.h"
#include "wren/renderer/GLStateCache.h"
#include "wren/renderer/Texture2D.h"
#include "wren/renderer/TextureAtlas.h"

namespace wren {

void BatchCommand::init(float globalOrder, GLProgram* shader, const BlendFunc& blendType, TextureAtlas* textureAtlas,
                        const Mat4& modelViewTransform) {
    globalOrder_ = globalOrder;
    // Without an atlas or a texture the name stays 0, which is GL's default texture.
    Texture2D* texture = textureAtlas ? textureAtlas->getTexture() : nullptr;
    textureID_ = texture ? texture->getName() : 0;
    shader_ = shader;
    blendType_ = blendType;
    textureAtlas_ = textureAtlas;
    mv_ = modelViewTransform;
}

void BatchCommand::execute() {
    if (shader_) {
        shader_->use();
        // Uniform uploads act on the current program, so this has to follow use().
        shader_->setUniformsForBuiltins(mv_);
    }
    GL::bindTexture2D(textureID_);
    GL::blendFunc(blendType_.src, blendType_.dst);
    if (textureAtlas_) textureAtlas_->drawQuads();
}

}  // namespace wren
