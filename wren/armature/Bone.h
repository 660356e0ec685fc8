#pragma once

#include <string>

#include "wren/base/Vector.h"
#include "wren/math/BlendFunc.h"
#include "wren/math/Mat4.h"
#include "wren/nodes/Node.h"

namespace wrenkit {

class Armature;
class BaseData;
class BoneData;
class ColliderDetector;
class DisplayManager;
class FrameData;
class Tween;

// One joint of an armature. It does not place itself through the node transform:
// each frame its tween writes the animated pose (relative to the rest pose from data
// version 0.3 on) into the tween data, and the bone combines that with its rest pose,
// its parent bone's world pose and, for a nested armature, the outer bone into a
// matrix in the armature's space, with which its display is shown.
class Bone : public wren::Node {
public:
    static Bone* create();
    static Bone* create(const std::string& name);
    ~Bone() override;

    bool init() override;
    virtual bool init(const std::string& name);

    // Child bones are a list of their own; every bone is a node child of the armature.
    void addChildBone(Bone* child);
    // With `recursion` the child's own child bones leave it too.
    void removeChildBone(Bone* child, bool recursion);
    void removeFromParent(bool recursion);
    // Only takes the child out of the list (the armature re-parents with this).
    void detachChildBone(Bone* child);
    using Node::removeFromParent;
    const wren::Vector<Bone*>& getChildBones() const { return childBones_; }
    Bone* getParentBone() const { return parentBone_; }

    void changeDisplayWithIndex(int index, bool force);

    void update(float delta) override;
    // The tween's z order, on top of the rest pose's from data version 0.3 on.
    void updateZOrder();
    void setLocalZOrder(int32_t zOrder) override;

    void updateDisplayedColor(const wren::Color3B& parentColor) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    // Recolouring also sets its display's colour from the current tween.
    bool childrenFollowDisplayedColor() const override { return false; }

    virtual void setTransformDirty(bool dirty) { boneTransformDirty_ = dirty; }
    virtual bool isTransformDirty() const { return boneTransformDirty_; }
    // Bone space to armature space.
    virtual wren::Mat4 getNodeToArmatureTransform() const { return worldTransform_; }
    wren::Mat4 getNodeToWorldTransform() const override;
    // The detector of the display shown now, or null.
    virtual ColliderDetector* getColliderDetector() const;

    virtual void setBoneData(BoneData* boneData);
    virtual BoneData* getBoneData() const { return boneData_; }
    virtual void setArmature(Armature* armature);
    virtual Armature* getArmature() const { return armature_; }
    virtual void setChildArmature(Armature* childArmature);
    virtual Armature* getChildArmature() const { return childArmature_; }
    virtual DisplayManager* getDisplayManager() const { return displayManager_; }
    wren::Node* getDisplayRenderNode() const;
    int getDisplayRenderNodeType() const;

    // Keeps the display when a movement has no key frames for this bone.
    virtual void setIgnoreMovementBoneData(bool ignore) { ignoreMovementBoneData_ = ignore; }
    virtual bool isIgnoreMovementBoneData() const { return ignoreMovementBoneData_; }
    virtual bool getIgnoreMovementBoneData() const { return ignoreMovementBoneData_; }

    virtual void setBlendFunc(const wren::BlendFunc& blendFunc);
    virtual const wren::BlendFunc& getBlendFunc() const { return blendFunc_; }
    virtual void setBlendDirty(bool dirty) { blendDirty_ = dirty; }
    virtual bool isBlendDirty() const { return blendDirty_; }

    virtual FrameData* getTweenData() const { return tweenData_; }
    virtual BaseData* getWorldInfo() const { return worldInfo_; }
    Tween* getTween() const { return tween_; }

    // The tween's colour over what the bone shows.
    void updateColor() override;

protected:
    Bone() = default;

private:
    void applyParentTransform(const Bone* parent);

    BoneData* boneData_ = nullptr;
    Armature* armature_ = nullptr;
    Armature* childArmature_ = nullptr;
    DisplayManager* displayManager_ = nullptr;
    bool ignoreMovementBoneData_ = false;
    wren::BlendFunc blendFunc_ = wren::BlendFunc::ALPHA_NON_PREMULTIPLIED;
    bool blendDirty_ = false;
    Tween* tween_ = nullptr;
    FrameData* tweenData_ = nullptr;
    Bone* parentBone_ = nullptr;
    wren::Vector<Bone*> childBones_;
    bool boneTransformDirty_ = true;
    wren::Mat4 worldTransform_;
    BaseData* worldInfo_ = nullptr;
    Bone* armatureParentBone_ = nullptr;
    float dataVersion_ = 0.0f;
};

}  // namespace wrenkit
