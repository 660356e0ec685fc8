#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/common/RectF.h"
#include "Kestrel/src/scene/Billboard.h"
#include "Kestrel/src/scene/Node2D.h"
#include "Kestrel/src/scene/Renderable.h"

namespace kestrel {

// Many small quads from one texture, lent out to their owners (the effects) from a
// pool that only grows. Billboards live in scene coordinates: the set's own
// transform does not move them. All of them share texture and program, so the
// renderer draws the whole set as one batch.
class BillboardSet : public Node2D, public Renderable {
public:
    // Effect files may arrive by download: no set grows past this.
    static constexpr int kMaxBillboards = 4096;
    // Frame indices are bytes.
    static constexpr size_t kMaxFrames = 256;

    BillboardSet() = default;
    ~BillboardSet() override;

    void renderAll() override;
    int getType() const override { return KIND_BILLBOARD; }
    Renderable* asRenderable() override { return this; }
    // The active billboards, in the order they were taken.
    void submitRender(ISceneRender* render) override;

    // Grows the pool to n (at most kMaxBillboards, logged); never shrinks it.
    void setPoolSize(int n);
    int getPoolSize() const { return mPoolSize; }
    // The first free billboard, now active, at that place and colour with the
    // default size; null when all are taken.
    Billboard* takeBillboard(const Vector2F& position, const ColorI& colour);
    // Back to the free billboards; one that is not active here is ignored.
    void releaseBillboard(Billboard* billboard);

    void setTextureName(const std::string& name) { mTextureName = name; }
    const std::string& getTextureName() const { return mTextureName.str(); }
    // The frame's rectangle (left u, bottom v, right u, top v): replaces the one at
    // that index when the set has it, else is appended.
    void setTexcoord(uint8_t frame, const RectF& rect);
    const std::vector<RectF>& texRects() const { return mTexRects; }
    void setDefaultSize(const Vector2F& size) { mDefaultSize = size; }
    const Vector2F& getDefaultSize() const { return mDefaultSize; }

    const std::list<Billboard*>& activeBillboards() const { return mActive; }
    size_t freeCount() const { return mFree.size(); }

private:
    HashString mTextureName;
    std::vector<RectF> mTexRects;
    std::list<Billboard*> mActive;
    std::list<Billboard*> mFree;
    // A set whose owner never gives a size hands out billboards of their own size.
    Vector2F mDefaultSize{1.0f, 1.0f};
    std::vector<ref_ptr<Billboard>> mPool;
    int32_t mPoolSize = 0;
};

}  // namespace kestrel
