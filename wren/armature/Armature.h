#pragma once

#include <string>

#include "wren/armature/NamedRefTable.h"
#include "wren/base/Vector.h"
#include "wren/math/BlendFunc.h"
#include "wren/math/Vec2.h"
#include "wren/nodes/BlendProtocol.h"
#include "wren/nodes/Node.h"

namespace wrenkit {

class ArmatureAnimation;
class ArmatureData;
class Bone;

// The node that shows one skeleton: one Bone per bone of its ArmatureData, an
// ArmatureAnimation playing the movements of the AnimationData of the same name, and
// each bone's current display drawn in z order. It animates while it is in a running
// scene.
class Armature : public wren::Node, public wren::BlendProtocol {
public:
    // The most parents a bone may have above it. Bones update their children in turn,
    // so a deeper skeleton, which only a damaged or hostile file has, is refused.
    static constexpr int kMaxBoneDepth = 1024;

    // Null when there is no armature data of that name, a bone names a parent that
    // has no data, or a parent chain is deeper than kMaxBoneDepth (or goes round).
    // An empty name makes an empty armature, "new_armature".
    static Armature* create(const std::string& name);
    // Shown by `parentBone` of another armature.
    static Armature* create(const std::string& name, Bone* parentBone);
    ~Armature() override;

    bool init() override;
    virtual bool init(const std::string& name);
    virtual bool init(const std::string& name, Bone* parentBone);

    // Under the bone named `parentName` when there is one, else a top bone.
    virtual void addBone(Bone* bone, const std::string& parentName);
    virtual Bone* getBone(const std::string& name) const;
    virtual void changeBoneParent(Bone* bone, const std::string& parentName);
    virtual void removeBone(Bone* bone, bool recursion);
    const NamedRefTable<Bone>& getBoneDic() const { return boneDic_; }
    const wren::Vector<Bone*>& getTopBoneList() const { return topBoneList_; }

    void setBlendFunc(const wren::BlendFunc& blendFunc) override { blendFunc_ = blendFunc; }
    const wren::BlendFunc& getBlendFunc() const override { return blendFunc_; }

    // Sizes the node to its bones' displays and puts the anchor on the skeleton's
    // origin.
    virtual void updateOffsetPoint();
    void setAnchorPoint(const wren::Vec2& point) override;
    const wren::Vec2& getAnchorPointInPoints() const override { return realAnchorPointInPoints_; }

    void onEnter() override;
    void onExit() override;
    // Moves every tween, then every bone, parents first.
    void update(float dt) override;
    void visit(wren::Renderer* renderer, const wren::Mat4& parentTransform, uint32_t parentFlags) override;
    void draw(wren::Renderer* renderer, const wren::Mat4& transform, uint32_t flags) override;
    // The bones' displays together, in the parent's space.
    wren::Rect getBoundingBox() const override;
    const wren::Mat4& getNodeToParentTransform() const override;

    virtual void setAnimation(ArmatureAnimation* animation);
    virtual ArmatureAnimation* getAnimation() const { return animation_; }
    virtual bool getArmatureTransformDirty() const { return armatureTransformDirty_; }
    // Debug drawing: the collision outlines of the bones' shown images, with the
    // current matrices.
    virtual void drawContour();

    // Held, so that unloading its file does not pull it from under a live armature.
    virtual void setArmatureData(ArmatureData* armatureData);
    virtual ArmatureData* getArmatureData() const { return armatureData_; }
    virtual void setParentBone(Bone* parentBone);
    virtual Bone* getParentBone() const { return parentBone_; }
    virtual void setVersion(float version) { version_ = version; }
    virtual float getVersion() const { return version_; }
    virtual void setBatchNode(wren::Node* batchNode) { batchNode_ = batchNode; }
    virtual wren::Node* getBatchNode() const { return batchNode_; }

    const wren::Vec2& getOffsetPoint() const { return offsetPoint_; }
    // Counts one more armature built inside this one; false once there are as many
    // as a single armature may build.
    bool countNestedArmature();

protected:
    Armature() = default;

    // Parents are made before their children, whatever the table's order, walking the
    // chain without recursion. Null when the bone or a parent has no data.
    Bone* createBone(const std::string& boneName);

private:
    void clearBones();

    ArmatureData* armatureData_ = nullptr;
    wren::Node* batchNode_ = nullptr;
    Bone* parentBone_ = nullptr;
    float version_ = 0.0f;
    mutable bool armatureTransformDirty_ = true;
    NamedRefTable<Bone> boneDic_;
    wren::Vector<Bone*> topBoneList_;
    wren::BlendFunc blendFunc_ = wren::BlendFunc::ALPHA_NON_PREMULTIPLIED;
    wren::Vec2 offsetPoint_;
    wren::Vec2 realAnchorPointInPoints_;
    ArmatureAnimation* animation_ = nullptr;
    int nestedArmatures_ = 0;
};

}  // namespace wrenkit
