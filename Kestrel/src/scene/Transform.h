#pragma once

#include <cstdint>

#include "Kestrel/src/common/IBase.h"
#include "Kestrel/src/common/Matrix3F.h"
#include "Kestrel/src/scene/TransformUnit.h"

namespace kestrel {

// An ordered list of at most six transform units with a local matrix (their
// product, the unit in slot 0 acting first) and a world matrix (local × parent's
// world), both recomputed lazily behind two change flags.
class Transform : public ITransformNotify {
public:
    static constexpr int kMaxUnits = 6;
    static constexpr uint32_t kLocalDirty = 0x01;
    static constexpr uint32_t kWorldDirty = 0x80;

    Transform() = default;
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;
    // Units may outlive their transform in other hands: they stop telling it.
    virtual ~Transform();

    // Kinds 1 to 4; anything else gives an empty handle.
    static ref_ptr<ITransformUnit> createTransformUnit(int kind, ITransformNotify* owner);

    // An empty handle for an unknown kind, or when all six slots are taken (holes
    // included, until `updateITransformUnit` closes them).
    ref_ptr<ITransformUnit> addTransformUnit(int kind);
    // The index-th unit of that kind among the slots in use, or null.
    ITransformUnit* getTransformUnit(int kind, int index = 0) const;
    int getTransformCount() const { return count_; }
    // Leaves a hole: the count stays until `updateITransformUnit`.
    void removeTransformUnit(ITransformUnit* unit);
    void updateITransformUnit();
    void clearAllTransformUnit();

    const Matrix3F& getLocalTransform() const { return local_; }
    const Matrix3F& getWorldTransform() {
        updateTranslform();
        return world_;
    }
    void setWorldTransform(const Matrix3F& m) { world_ = m; }

    void notifyTransformChanged(ITransformUnit* unit = nullptr) override;
    void notifyParentTransformChanged();
    void resetTransformChanged();
    void clearParentTransformChanged() { flags_ = 0; }
    void updateTranslform();

    void setParent(Transform* parent) { parent_ = parent; }
    Transform* getParentTransform() const { return parent_; }
    // Shares the other transform's unit objects (their owner stays the other one) and
    // copies its count and both matrices.
    void copyUnits(const Transform& other);

    uint32_t transformFlags() const { return flags_; }

protected:
    virtual void onTransformChanged() = 0;
    virtual void onTransformReset() = 0;

private:
    void disown(ITransformUnit* unit);

    Transform* parent_ = nullptr;
    ref_ptr<ITransformUnit> units_[kMaxUnits];
    int32_t count_ = 0;
    uint32_t flags_ = kLocalDirty | kWorldDirty;
    Matrix3F world_;
    Matrix3F local_;
};

}  // namespace kestrel
