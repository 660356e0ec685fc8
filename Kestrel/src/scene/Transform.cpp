/*
 * Multiplies a list of unit matrices into a local matrix and carries it through the parent into a
 * world matrix. Notifications only raise flags and call a hook; updateTranslform does the
 * arithmetic later and clears the flags. A child with no flag set returns before looking at its
 * parent, so it must be told through notifyParentTransformChanged when the parent moves. Removal
 * leaves empty slots, which the loops skip until updateITransformUnit closes them.
 */
#include "Kestrel/src/scene/Transform.h"

#include "Kestrel/src/common/Logger.h"

namespace kestrel {

Transform::~Transform() {
    for (ref_ptr<ITransformUnit>& unit : units_) disown(unit.get());
}

void Transform::disown(ITransformUnit* unit) {
    // A unit taken over by copyUnits may still notify another transform, and that link must
    // survive here.
    if (unit && unit->getNotify() == this) unit->setNotify(nullptr);
}

ref_ptr<ITransformUnit> Transform::createTransformUnit(int kind, ITransformNotify* owner) {
    switch (kind) {
    case TU_MATRIX: return ref_ptr<ITransformUnit>(new MatrixTransformUnit(owner));
    case TU_TRANSLATE: return ref_ptr<ITransformUnit>(new TranslateTransformUnit(owner));
    case TU_ROTATE: return ref_ptr<ITransformUnit>(new RotateTransformUnit(owner));
    case TU_SCALE: return ref_ptr<ITransformUnit>(new ScaleTransformUnit(owner));
    default: return {};
    }
}

ref_ptr<ITransformUnit> Transform::addTransformUnit(int kind) {
    if (count_ >= kMaxUnits) {
        Logger::instance()->warn("kestrel", "transform unit %d refused: all %d slots are taken", kind, kMaxUnits);
        return {};
    }
    ref_ptr<ITransformUnit> unit = createTransformUnit(kind, this);
    if (!unit) return {};
    units_[count_++] = unit;
    return unit;
}

ITransformUnit* Transform::getTransformUnit(int kind, int index) const {
    for (int i = 0; i < count_; ++i) {
        ITransformUnit* unit = units_[i].get();
        if (!unit || unit->getType() != kind) continue;
        // Counts down over the matches: index 1 passes the first one and returns the second; a
        // negative index never matches.
        if (index-- == 0) return unit;
    }
    return nullptr;
}

void Transform::removeTransformUnit(ITransformUnit* unit) {
    if (!unit) return;
    for (int i = 0; i < count_; ++i) {
        if (units_[i].get() != unit) continue;
        // The matrices recompute without it at the next update.
        notifyTransformChanged();
        // Comes before the slot is cleared, which may drop the last reference and destroy the
        // unit.
        disown(unit);
        units_[i] = nullptr;
        return;
    }
}

void Transform::updateITransformUnit() {
    int kept = 0;
    for (int i = 0; i < count_; ++i) {
        if (!units_[i]) continue;
        // With slots A, empty, C the third moves to slot 1 and the count falls from 3 to 2, order
        // kept.
        if (i != kept) units_[kept] = std::move(units_[i]);
        ++kept;
    }
    if (kept != count_) {
        count_ = kept;
        flags_ |= kLocalDirty;
    }
}

void Transform::clearAllTransformUnit() {
    for (ref_ptr<ITransformUnit>& unit : units_) {
        disown(unit.get());
        unit = nullptr;
    }
}

void Transform::notifyTransformChanged(ITransformUnit*) {
    flags_ |= kLocalDirty | kWorldDirty;
    onTransformChanged();
}

void Transform::notifyParentTransformChanged() {
    flags_ |= kWorldDirty;
    onTransformChanged();
}

void Transform::resetTransformChanged() {
    flags_ |= kLocalDirty | kWorldDirty;
    onTransformReset();
}

void Transform::updateTranslform() {
    if (flags_ == 0) return;
    if (flags_ & kLocalDirty) {
        local_.makeIdentity();
        // mulMatrix puts its unit on the left, so going backwards through A, B, C yields C, then B
        // × C, then A × B × C.
        for (int i = count_ - 1; i >= 0; --i) {
            if (units_[i]) units_[i]->mulMatrix(local_);
        }
    }
    if (flags_ & kWorldDirty) {
        if (parent_) {
            parent_->updateTranslform();
            world_ = local_ * parent_->world_;
        } else {
            world_ = local_;
        }
    }
    flags_ = 0;
}

void Transform::copyUnits(const Transform& other) {
    if (&other == this) return;
    for (int i = 0; i < kMaxUnits; ++i) {
        bool shared = false;
        // A unit found in both lists is still held after the copy, so its link is left alone.
        for (const ref_ptr<ITransformUnit>& kept : other.units_) shared = shared || kept.get() == units_[i].get();
        if (!shared) disown(units_[i].get());
    }
    for (int i = 0; i < kMaxUnits; ++i) units_[i] = other.units_[i];
    count_ = other.count_;
    local_ = other.local_;
    world_ = other.world_;
}

}  // namespace kestrel
