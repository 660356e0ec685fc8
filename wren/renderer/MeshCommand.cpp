/*
 * Draws an indexed mesh in three steps called by the renderer: preBatchDraw sets flags, texture,
 * blending and buffers, batchDraw sends the uniforms and issues the draw, and postBatchDraw clears
 * the flags and buffer bindings. In a run of equal material ids only the first command gets the
 * first and last step, so the later ones draw with its buffers, texture and state.
 */
#include "wren/renderer/MeshCommand.h"

#include "wren/base/Configuration.h"
#include "wren/base/Director.h"
#include "wren/renderer/GLExtensions.h"
#include "wren/renderer/GLProgram.h"
#include "wren/renderer/GLProgramState.h"
#include "wren/renderer/GLStateCache.h"
#include "wren/renderer/Renderer.h"

namespace wren {

MeshCommand::~MeshCommand() { releaseVAO(); }

void MeshCommand::init(float globalOrder, GLuint textureID, GLProgramState* glProgramState,
                       const BlendFunc& blendType, GLuint vertexBuffer, GLuint indexBuffer, GLenum primitive,
                       GLenum indexFormat, ssize_t indexCount, const Mat4& modelView) {
    globalOrder_ = globalOrder;
    textureID_ = textureID;
    glProgramState_ = glProgramState;
    blendType_ = blendType;
    vertexBuffer_ = vertexBuffer;
    indexBuffer_ = indexBuffer;
    primitive_ = primitive;
    indexFormat_ = indexFormat;
    indexCount_ = indexCount;
    mv_ = modelView;
}

void MeshCommand::applyRenderState() {
    if (cullFaceEnabled_) {
        glEnable(GL_CULL_FACE);
        glCullFace(cullFace_);
    }
    if (depthTestEnabled_) glEnable(GL_DEPTH_TEST);
    if (forceDepthWrite_) glDepthMask(GL_TRUE);
}

// Switches state off instead of bringing back earlier values. The flags must be the same as at
// applyRenderState, or what was enabled there stays on.
void MeshCommand::restoreRenderState() {
    if (cullFaceEnabled_) glDisable(GL_CULL_FACE);
    if (depthTestEnabled_) glDisable(GL_DEPTH_TEST);
    if (forceDepthWrite_) glDepthMask(GL_FALSE);
}

void MeshCommand::preBatchDraw() {
    applyRenderState();
    GL::bindTexture2D(textureID_);
    GL::blendFunc(blendType_.src, blendType_.dst);
    if (Configuration::getInstance()->supportsShareableVAO() && vao_ == 0) buildVAO();
    if (vao_) {
        GL::bindVAO(vao_);
    } else {
        // Attribute pointers refer to the array buffer bound when they are set, so it is bound
        // before applyAttributes.
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
        if (glProgramState_) glProgramState_->applyAttributes(true);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    }
}

void MeshCommand::buildVAO() {
    releaseVAO();
    glext::genVertexArrays(1, &vao_);
    GL::bindVAO(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    if (glProgramState_) {
        const uint32_t flags = glProgramState_->getVertexAttribsFlags();
        // Ends after the highest set bit: flags of 5 enable attributes 0 and 2, and the loop stops
        // at i = 3.
        for (GLuint i = 0; flags >> i; ++i) {
            if (flags & (1u << i)) glEnableVertexAttribArray(i);
        }
        glProgramState_->applyAttributes(false);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    // The vertex array records the index buffer binding, so it is unbound first; clearing that
    // buffer earlier would leave it without indices.
    GL::bindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void MeshCommand::releaseVAO() {
    if (vao_) {
        glext::deleteVertexArrays(1, &vao_);
        vao_ = 0;
        GL::bindVAO(0);
    }
}

void MeshCommand::batchDraw() {
    if (!glProgramState_) return;
    glProgramState_->setUniformVec4("u_color", displayColor_);
    if (matrixPaletteSize_ && matrixPalette_) {
        // The callback reads the palette and its size through this when it runs, so both must
        // still be valid then.
        glProgramState_->setUniformCallback(
            "u_matrixPalette", [this](GLProgram* program, Uniform* uniform) { setMatrixPaletteUniform(program, uniform); });
    }
    glProgramState_->applyGLProgram(mv_);
    glProgramState_->applyUniforms();
    glDrawElements(primitive_, static_cast<GLsizei>(indexCount_), indexFormat_, nullptr);
    Renderer* renderer = Director::getInstance()->getRenderer();
    renderer->addDrawnBatches(1);
    // Counts indices, so a vertex shared by two triangles counts twice.
    renderer->addDrawnVertices(indexCount_);
}

void MeshCommand::setMatrixPaletteUniform(GLProgram*, Uniform* uniform) {
    if (!uniform) return;
    // The count is in vec4s: a size of 6 reads 24 floats from the palette.
    glUniform4fv(uniform->location, matrixPaletteSize_, matrixPalette_);
}

void MeshCommand::postBatchDraw() {
    restoreRenderState();
    if (vao_) {
        GL::bindVAO(0);
    } else {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
}

}  // namespace wren
