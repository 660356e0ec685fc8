#pragma once

#include "Kestrel/src/scene/ITextureSurface.h"
#include "Kestrel/src/scene/Node2D.h"
#include "Kestrel/src/scene/Renderable.h"

namespace kestrel {

// What the streak and spline nodes share: a growing list of points given by their
// owner (the drawable's vertices, of which the first `vertexNum` are in use), a
// texture, and the length of the polyline and the point at a distance along it.
class PointListNode : public Node2D, public Renderable {
public:
    ~PointListNode() override = default;

    void renderAll() override;
    int getType() const override { return KIND_STREAK; }
    Renderable* asRenderable() override { return this; }

    // Appends a point, or writes it over the first entry past the points in use.
    virtual void addVertex(const Vector2F& point);
    void cleanVertex() { pointCount_ = 0; }
    int vertexNum() const { return pointCount_; }
    void setTexture(ITextureSurface* texture) { texture_ = texture; }
    ITextureSurface* getTexture() const { return texture_.get(); }

    // Length of the polyline through the points in use; 0 with fewer than two.
    float distance() const;
    // The point that far along the polyline and true; past the end (or with fewer
    // than two points) the last point in use, or (0, 0) without any, and false.
    bool vertexFromDis(float distance, Vector2F& out) const;

protected:
    PointListNode() = default;
    // The points in use never outnumber the entries.
    void clampPointCount();

    int32_t pointCount_ = 0;
    ref_ptr<ITextureSurface> texture_;
};

}  // namespace kestrel
