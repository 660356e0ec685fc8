#pragma once

#include "wren/armature/DecorativeDisplay.h"
#include "wren/base/Ref.h"
#include "wren/base/Vector.h"
#include "wren/math/Geometry.h"
#include "wren/math/Vec2.h"

namespace wren {
class Node;
}

namespace wrenkit {

class Bone;
class BoneData;

// A bone's displays: one entry per display of its data, the one shown now, and its
// visibility, hit test and bounds.
class DisplayManager : public wren::Ref {
public:
    static DisplayManager* create(Bone* bone);
    ~DisplayManager() override;

    virtual bool init(Bone* bone);

    // One entry per display of the data, each with its node made.
    virtual void initDisplayList(BoneData* boneData);

    // -1 shows nothing. An index the list does not have shows nothing either (it
    // can only come from a damaged file). `force` keeps the display against the key
    // frames' choices until the next unforced change.
    void changeDisplayWithIndex(int index, bool force);

    virtual void setCurrentDecorativeDisplay(DecorativeDisplay* decoDisplay);
    virtual DecorativeDisplay* getCurrentDecorativeDisplay() const { return currentDecoDisplay_; }
    // Null outside the list.
    virtual DecorativeDisplay* getDecorativeDisplayByIndex(int index) const { return decoDisplayList_.at(index); }
    const wren::Vector<DecorativeDisplay*>& getDecorativeDisplayList() const { return decoDisplayList_; }

    wren::Node* getDisplayRenderNode() const { return displayRenderNode_; }
    int getDisplayRenderNodeType() const { return displayRenderNodeType_; }
    int getCurrentDisplayIndex() const { return displayIndex_; }

    // Only takes effect while something is shown: a display chosen later keeps the
    // flag it had.
    virtual void setVisible(bool visible);
    virtual bool isVisible() const { return visible_; }

    // Whether the point (in the parent's space of the image) falls on the image shown.
    virtual bool containPoint(const wren::Vec2& point) const;
    virtual bool containPoint(float x, float y) const;

    // The shown node's bounds in its parent's space; the zero rectangle without one.
    wren::Rect getBoundingBox() const;

    virtual void setForceChangeDisplay(bool force) { forceChangeDisplay_ = force; }
    virtual bool isForceChangeDisplay() const { return forceChangeDisplay_; }

    // Cuts the parent pointers that displays drawn by `armature` keep to it without
    // being its children, before the armature goes.
    void forgetArmature(wren::Node* armature);

protected:
    DisplayManager() = default;

private:
    wren::Vector<DecorativeDisplay*> decoDisplayList_;
    wren::Node* displayRenderNode_ = nullptr;
    int displayRenderNodeType_ = 3;
    DecorativeDisplay* currentDecoDisplay_ = nullptr;
    int displayIndex_ = -1;
    bool forceChangeDisplay_ = false;
    bool visible_ = true;
    bool warnedIndex_ = false;
    Bone* bone_ = nullptr;
};

// The point converted into the sprite's own space (`outPoint`), and whether it falls
// inside its content rectangle, edges included.
bool isSpriteContainPoint(const wren::Node* sprite, const wren::Vec2& point, wren::Vec2& outPoint);

}  // namespace wrenkit
