#pragma once

#include <string>

#include "wren/armature/Datas.h"
#include "wren/math/Mat4.h"
#include "wren/nodes/Sprite.h"

namespace wrenkit {

class Armature;
class Bone;

// The image a bone shows: a sprite placed inside its armature by the bone's matrix
// and its own offset (the skin data), drawn by the armature rather than through the
// usual parent-child chain.
class Skin : public wren::Sprite {
public:
    static Skin* create();
    // Null when the frame is not in the sprite-frame cache.
    static Skin* createWithSpriteFrameName(const std::string& name);

    bool initWithSpriteFrameName(const std::string& name) override;
    bool initWithFile(const std::string& fileName) override;

    // The offset from the bone: position, skews (radians) and scales.
    void setSkinData(const BaseData& data);
    const BaseData& getSkinData() const { return skinData_; }

    // Sets the skin's matrix to the bone's (in armature space) times its own offset.
    void updateArmatureTransform();
    // Writes the quad's corners in armature space, or a degenerate quad when hidden.
    void updateTransform() override;
    void draw(wren::Renderer* renderer, const wren::Mat4& transform, uint32_t flags) override;
    wren::Mat4 getNodeToWorldTransform() const override;

    void setBone(Bone* bone);
    Bone* getBone() const { return bone_; }
    Armature* getArmature() const { return armature_; }
    const std::string& getDisplayName() const { return displayName_; }
    // The offset alone, as a matrix.
    const wren::Mat4& getSkinTransform() const { return skinTransform_; }

protected:
    Skin() = default;

private:
    BaseData skinData_;
    Bone* bone_ = nullptr;
    Armature* armature_ = nullptr;
    wren::Mat4 skinTransform_;
    // The bone's matrix times the offset: where the quad goes.
    wren::Mat4 armatureTransform_;
    std::string displayName_;
};

}  // namespace wrenkit
