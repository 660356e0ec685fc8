/*
 * Describes one mesh draw: init takes the geometry and material inputs, the setters add optional
 * state, and the renderer then runs the pre, draw and post steps. Buffers, program state and
 * palette are kept as names or bare pointers; only the vertex array is created and deleted by the
 * command.
 */
#pragma once

#include "wren/math/BlendFunc.h"
#include "wren/math/Mat4.h"
#include "wren/math/Vec4.h"
#include "wren/renderer/RenderCommand.h"

#include <GLES2/gl2.h>

#include <cstdint>
#include <sys/types.h>

namespace wren {

class GLProgram;
class GLProgramState;
struct Uniform;

// An indexed mesh drawn from its own GL buffers, for components that draw meshes.
// Consecutive mesh commands of one material share their set-up.
class MeshCommand : public RenderCommand {
public:
    MeshCommand() { type_ = Type::MESH; }
    ~MeshCommand() override;

    void init(float globalOrder, GLuint textureID, GLProgramState* glProgramState, const BlendFunc& blendType,
              GLuint vertexBuffer, GLuint indexBuffer, GLenum primitive, GLenum indexFormat, ssize_t indexCount,
              const Mat4& modelView);

    void setCullFaceEnabled(bool enable) { cullFaceEnabled_ = enable; }
    void setCullFace(GLenum cullFace) { cullFace_ = cullFace; }
    void setDepthTestEnabled(bool enable) { depthTestEnabled_ = enable; }
    void setDepthWriteEnabled(bool enable) { forceDepthWrite_ = enable; }
    void setDisplayColor(const Vec4& color) { displayColor_ = color; }
    void setMatrixPalette(const float* palette) { matrixPalette_ = palette; }
    void setMatrixPaletteSize(int size) { matrixPaletteSize_ = size; }
    // The renderer compares this id alone to join consecutive meshes, so equal ids must mean equal
    // buffers, texture, blending and flags.
    void setMaterialID(uint32_t materialID) { materialID_ = materialID; }

    uint32_t getMaterialID() const { return materialID_; }
    GLuint getVAO() const { return vao_; }

    void preBatchDraw();
    void batchDraw();
    void postBatchDraw();

    void setMatrixPaletteUniform(GLProgram* program, Uniform* uniform);

protected:
    void buildVAO();
    void releaseVAO();
    void applyRenderState();
    void restoreRenderState();

    GLuint textureID_ = 0;
    GLProgramState* glProgramState_ = nullptr;
    BlendFunc blendType_ = BlendFunc::DISABLE;
    Vec4 displayColor_{1.0f, 1.0f, 1.0f, 1.0f};
    // Not copied. Holds four floats for each unit of matrixPaletteSize_; null or a size of 0 skips
    // the upload.
    const float* matrixPalette_ = nullptr;
    int matrixPaletteSize_ = 0;
    uint32_t materialID_ = 0;
    // Stays 0 until preBatchDraw builds one where vertex arrays are shareable; while 0, the
    // buffers are bound directly.
    GLuint vao_ = 0;
    GLuint vertexBuffer_ = 0;
    GLuint indexBuffer_ = 0;
    GLenum primitive_ = GL_TRIANGLES;
    GLenum indexFormat_ = GL_UNSIGNED_SHORT;
    ssize_t indexCount_ = 0;
    bool cullFaceEnabled_ = false;
    GLenum cullFace_ = GL_BACK;
    bool depthTestEnabled_ = false;
    // True turns depth writes on for the draw and off afterwards; false leaves the depth mask
    // alone.
    bool forceDepthWrite_ = false;
    Mat4 mv_;
};

}  // namespace wren
