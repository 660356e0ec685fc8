#pragma once

#include "wren/math/BlendFunc.h"
#include "wren/math/Mat4.h"
#include "wren/renderer/RenderCommand.h"
#include "wren/renderer/VertexTypes.h"

#include <GLES2/gl2.h>

#include <sys/types.h>

namespace wren {

class GLProgramState;

// Quads of one texture, blend function and program state; consecutive quad commands
// with the same non-zero material id are drawn with one call.
class QuadCommand : public RenderCommand {
public:
    QuadCommand();

    // The quads are not copied: they must stay valid until the frame was rendered.
    void init(float globalOrder, GLuint textureId, GLProgramState* glProgramState, const BlendFunc& blendType,
              V3F_C4B_T2F_Quad* quads, ssize_t quadCount, const Mat4& modelView);
    // As init, but the matrix is not copied: the render reads it where it is, so it must
    // stay valid until the frame was rendered, and the render draws it as it is then. A
    // node's own model-view is: only its visit changes it, and a node visited twice in a
    // frame queues its one command twice, drawn by the last visit either way.
    // Inline, as every sprite of a frame calls it.
    void initSharingModelView(float globalOrder, GLuint textureId, GLProgramState* glProgramState,
                              const BlendFunc& blendType, V3F_C4B_T2F_Quad* quads, ssize_t quadCount,
                              const Mat4* modelView) {
        setUp(globalOrder, textureId, glProgramState, blendType, quads, quadCount);
        sharedModelView_ = modelView;
    }
    void useMaterial() const;

    uint32_t getMaterialID() const { return materialID_; }
    GLuint getTextureID() const { return textureID_; }
    V3F_C4B_T2F_Quad* getQuads() const { return quads_; }
    ssize_t getQuadCount() const { return quadsCount_; }
    GLProgramState* getGLProgramState() const { return glProgramState_; }
    BlendFunc getBlendType() const { return blendType_; }
    const Mat4& getModelView() const { return sharedModelView_ ? *sharedModelView_ : mv_; }

protected:
    void generateMaterialID();
    // The material id is made again only when what it is made of changed.
    void setUp(float globalOrder, GLuint textureId, GLProgramState* glProgramState, const BlendFunc& blendType,
               V3F_C4B_T2F_Quad* quads, ssize_t quadCount) {
        globalOrder_ = globalOrder;
        quads_ = quads;
        quadsCount_ = quadCount;
        if (textureID_ != textureId || blendType_.src != blendType.src || blendType_.dst != blendType.dst ||
            glProgramState_ != glProgramState) {
            textureID_ = textureId;
            blendType_ = blendType;
            glProgramState_ = glProgramState;
            generateMaterialID();
        }
    }

    uint32_t materialID_ = 0;
    GLuint textureID_ = 0;
    GLProgramState* glProgramState_ = nullptr;
    BlendFunc blendType_ = BlendFunc::DISABLE;
    V3F_C4B_T2F_Quad* quads_ = nullptr;
    ssize_t quadsCount_ = 0;
    // Set by initSharingModelView, else null for the copy below: with the fields above,
    // what the render reads of a command is one cache line and the matrix.
    const Mat4* sharedModelView_ = nullptr;
    Mat4 mv_;
};

}  // namespace wren
