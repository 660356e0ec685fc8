/*
 * Sizes a point list and draws its points as lines, with a position and colour program found at
 * the first draw.
 */
#include "Kestrel/src/scene/SplineNode.h"

#include "Kestrel/src/scene/ISceneRender.h"
#include "wren/renderer/GLProgramCache.h"

namespace kestrel {

void SplineNode::resizeVertex(int n) {
    vertices_.resize(size_t(n < 0 ? 0 : n));
    clampPointCount();
}

void SplineNode::submitRender(ISceneRender* render) {
    // A segment needs two points, so a shorter list draws nothing.
    if (!render || !visible_ || pointCount_ < 2) return;
    if (!program_) {
        program_ = wren::GLProgramCache::getInstance()->getGLProgram(wren::GLProgramCache::SHADER_NAME_POSITION_COLOR);
    }
    render->drawLines(texture_.get(), vertices_.data(), colour_, pointCount_, program_);
}

}  // namespace kestrel
