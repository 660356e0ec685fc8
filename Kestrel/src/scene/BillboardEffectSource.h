#pragma once

#include "Kestrel/src/scene/BillboardSet.h"
#include "Kestrel/src/scene/EffectSource.h"

namespace kestrel {

// A billboard borrowed from a set for the length of a play. Without a free
// billboard (or without its set) the play draws nothing: every operation that would
// reach the billboard does nothing, and the getters answer (0, 0), 0, white and
// not visible.
class BillboardEffectSource : public EffectSource {
public:
    BillboardEffectSource() = default;
    ~BillboardEffectSource() override;

    // Takes a billboard and keeps it hidden, far outside the scene, until the effect
    // first places it: the set draws every billboard it lent out.
    void restart(float factor) override;
    void stop() override;
    void start() override;
    Vector2F getPosition() override;
    // The billboard goes to the position plus the offset.
    void setPosition(const Vector2F& position) override;
    Vector2F getOffset() override { return mOffset; }
    void setOffset(const Vector2F& offset) override { mOffset = offset; }
    float getRotation() override;
    void setRotation(float degrees) override;
    void setZ(int) override {}
    Vector2F getSize() override;
    void setSize(const Vector2F& size) override;
    ColorI getColor() override;
    // Kept for the next plays too.
    void setColor(const ColorI& colour) override;
    bool getVisible() override;
    void setVisible(bool visible) override;
    void setFrame(int frame) override;
    bool isDone() override { return true; }
    ref_ptr<EffectSource> clone() override;
    bool load(const pugi::xml_node& element) override;

    BillboardSet* getSet() const { return mSet.get(); }
    Billboard* getBillboard() const { return mBillboard; }

private:
    ColorI mColor = ColorI::White;
    Billboard* mBillboard = nullptr;
    ref_ptr<BillboardSet> mSet;
    Vector2F mOffset;
};

}  // namespace kestrel
