#pragma once

#include <cstdint>
#include <list>

#include "Kestrel/src/common/ColorI.h"
#include "Kestrel/src/common/IBase.h"
#include "Kestrel/src/common/Vector2F.h"

namespace kestrel {

class BillboardSet;

// One small textured quad of a billboard set, placed in scene coordinates by its
// centre, size and turn. Its corners are recomputed only after one of those changed.
class Billboard : public IBase {
public:
    explicit Billboard(BillboardSet* set) : mSet(set) {}
    ~Billboard() override = default;

    // A move below 1e-7 on both axes keeps the corners.
    void setPosition(const Vector2F& position);
    const Vector2F& getPosition() const { return mPosition; }
    void setSize(float width, float height);
    float getWidth() const { return mWidth; }
    float getHeight() const { return mHeight; }
    // Degrees, about the centre.
    void setRotation(float degrees);
    float getRotation() const { return mRotation; }
    void setColor(const ColorI& colour) { mColor = colour; }
    const ColorI& getColor() const { return mColor; }
    void setFrame(uint8_t frame) { mFrame = frame; }
    uint8_t getFrame() const { return mFrame; }
    // Kept for the owner: the set draws every taken billboard whatever it says.
    void setVisible(bool visible) { mVisible = visible; }
    bool getVisible() const { return mVisible; }
    BillboardSet* getSet() const { return mSet; }
    bool isDirty() const { return mDirty; }

    // Corners 0 to 3: (-w, -h), (-w, h), (w, h), (w, -h) of the half size, turned,
    // then moved to the centre.
    const Vector2F* corners();

private:
    friend class BillboardSet;

    float mWidth = 1.0f;
    float mHeight = 1.0f;
    float mRotation = 0.0f;
    Vector2F mPosition;
    ColorI mColor = ColorI::White;
    uint8_t mFrame = 0;
    bool mVisible = true;
    BillboardSet* mSet;
    Vector2F mCorners[4];
    bool mDirty = true;
    // Where the billboard sits in its set's lists, so that taking and releasing it
    // splice one node without searching.
    bool mTaken = false;
    std::list<Billboard*>::iterator mLink;
};

}  // namespace kestrel
