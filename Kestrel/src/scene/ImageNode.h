#pragma once

#include <vector>

#include "Kestrel/src/scene/ITextureSurface.h"
#include "Kestrel/src/scene/Node2D.h"
#include "Kestrel/src/scene/Renderable.h"

namespace kestrel {

// One textured polygon: vertices in the node's space with a texture coordinate
// each, handed to the renderer as a single submission.
class ImageNode : public Node2D, public Renderable {
public:
    ImageNode() = default;
    ~ImageNode() override = default;

    virtual void releaseSurface() { texture_ = nullptr; }
    void submitRender(ISceneRender* render) override;
    Vector2F* texcoord(int i) override;
    // Base properties, texture, texture coordinates and the drawable part.
    virtual bool copyImageTo(ImageNode* target);

    void update(uint32_t ms) override { Node2D::update(ms); }
    void renderAll() override;
    int getType() const override { return KIND_IMAGE; }
    Renderable* asRenderable() override { return this; }

    // Both the positions and the texture coordinates get n entries; n is drawn.
    void resizeVertex(int n);
    // An index outside the vertices is ignored.
    void setVertex(const Vector2F& position, const Vector2F& uv, int i);
    void setVertex(int i, const Vector2F& position) override { setVertexPos(position, i); }
    void setVertexPos(const Vector2F& position, int i);
    void setVertexUV(const Vector2F& uv, int i);
    // The cached texture of that file, or one read now.
    void setTexture(const HashString& fileName);
    void setTexture(ITextureSurface* texture) { texture_ = texture; }
    ITextureSurface* getTexture() const { return texture_.get(); }
    // Only the first n vertices are drawn when n >= 1, all of them otherwise.
    void setVertexNum(int n) { vertexCount_ = n; }
    int getVertexNum() const { return vertexCount_; }
    std::vector<Vector2F>& texcoords() { return texcoords_; }

    // How many vertices a submission hands over: never more than both lists hold.
    int submittedCount() const;

protected:
    std::vector<Vector2F> texcoords_;
    int32_t vertexCount_ = -1;
    ref_ptr<ITextureSurface> texture_;
};

}  // namespace kestrel
