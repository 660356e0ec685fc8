/*
 * Fills quad commands and gives them the material id by which the renderer joins neighbours into
 * one draw. setUp stores the inputs and calls generateMaterialID when the material changes;
 * useMaterial later binds that material for the first command of a run.
 */
#include "wren/renderer/QuadCommand.h"

#include "wren/renderer/GLProgram.h"
#include "wren/renderer/GLProgramState.h"
#include "wren/renderer/GLStateCache.h"

#include <xxhash.h>

namespace wren {

QuadCommand::QuadCommand() { type_ = Type::QUAD; }

void QuadCommand::init(float globalOrder, GLuint textureId, GLProgramState* glProgramState,
                       const BlendFunc& blendType, V3F_C4B_T2F_Quad* quads, ssize_t quadCount,
                       const Mat4& modelView) {
    setUp(globalOrder, textureId, glProgramState, blendType, quads, quadCount);
    mv_ = modelView;
    // Drops a matrix left by initSharingModelView, which getModelView would otherwise prefer to
    // the copy.
    sharedModelView_ = nullptr;
}

void QuadCommand::generateMaterialID() {
    if (!glProgramState_ || glProgramState_->getUniformCount() > 0) {
        // Uniform values are per command: such commands never merge.
        materialID_ = 0;
        return;
    }
    const GLProgram* program = glProgramState_->getGLProgram();
    // Takes the program and not its state, so two states without uniforms on one program can still
    // merge.
    const int32_t hashed[4] = {
        static_cast<int32_t>(program ? program->getProgram() : 0),
        static_cast<int32_t>(textureID_),
        static_cast<int32_t>(blendType_.src),
        static_cast<int32_t>(blendType_.dst),
    };
    materialID_ = XXH32(hashed, sizeof(hashed), 0);
}

void QuadCommand::useMaterial() const {
    GL::bindTexture2D(textureID_);
    GL::blendFunc(blendType_.src, blendType_.dst);
    if (glProgramState_) glProgramState_->apply(mv_);
}

}  // namespace wren
