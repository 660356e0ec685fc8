#pragma once

#include <cstdint>

#include "Kestrel/src/scene/ITextureSurface.h"
#include "Kestrel/src/scene/Node2D.h"
#include "Kestrel/src/scene/Renderable.h"

namespace kestrel {

// A horizontal bar: a background quad and a bar quad filled from the left edge by
// a fraction, drawn unrotated and unscaled at the node's world position. The
// drawable's vertices are the background quad as two triangles; its colour colours
// the background.
class ProgressNode : public Node2D, public Renderable {
public:
    static constexpr int kPoints = 6;

    ProgressNode();
    ~ProgressNode() override = default;

    virtual void releaseTextures();
    void submitRender(ISceneRender* render) override;
    Vector2F* texcoord(int index) override;

    void renderAll() override;
    bool copyTo(Node2D* target) override;
    // A copy is a progress node too.
    ref_ptr<Node2D> clone(bool withChildren) override;
    int getType() const override { return KIND_PROGRESS; }
    Renderable* asRenderable() override { return this; }

    // Not clamped: above 1 the bar runs past the right edge.
    void setPercent(float value);
    float getPercent() const { return percent_; }
    void setSize(const Vector2F& size);
    const Vector2F& getSize() const { return size_; }
    void setCenter(const Vector2F& centre);
    const Vector2F& getCenter() const { return centre_; }
    void setBackTexture(const HashString& name);
    void setBarTexture(const HashString& name);
    // Vertex `index` (0 to 5) of either quad, in the order left-bottom, right-bottom,
    // right-top, left-bottom, right-top, left-top.
    void setBackTexCoord(int index, const Vector2F& uv);
    void setBarTexCoord(int index, const Vector2F& uv);
    void setBarColor(const ColorI& colour) { barColour_ = colour; }
    const ColorI& getBarColor() const { return barColour_; }

    ITextureSurface* backTexture() const { return backTexture_.get(); }
    ITextureSurface* barTexture() const { return barTexture_.get(); }
    const Vector2F* barVertices() const { return barVertices_; }
    // Brings both quads up to date (drawing does it too).
    void rebuild();

private:
    enum : uint32_t { DIRTY_GEOMETRY = 1, DIRTY_PERCENT = 2 };

    Vector2F barVertices_[kPoints];
    Vector2F backTexCoords_[kPoints];
    Vector2F barTexCoords_[kPoints];
    HashString backTextureName_;
    HashString barTextureName_;
    ref_ptr<ITextureSurface> backTexture_;
    ref_ptr<ITextureSurface> barTexture_;
    float percent_ = 0.0f;
    Vector2F size_;
    Vector2F centre_;
    ColorI barColour_ = ColorI::White;
    uint32_t dirty_ = 0;
};

}  // namespace kestrel
