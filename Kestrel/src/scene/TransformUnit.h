#pragma once

#include <cstdint>

#include "Kestrel/src/common/IBase.h"
#include "Kestrel/src/common/Matrix3F.h"
#include "Kestrel/src/common/Vector2F.h"

namespace kestrel {

class ITransformUnit;

// Told by a unit after its value changed.
class ITransformNotify {
public:
    virtual void notifyTransformChanged(ITransformUnit* unit = nullptr) = 0;

protected:
    ~ITransformNotify() = default;
};

// Kinds of transform units; only 1 to 4 have a unit class.
constexpr int TU_NULL = 0;
constexpr int TU_MATRIX = 1;
constexpr int TU_TRANSLATE = 2;
constexpr int TU_ROTATE = 3;
constexpr int TU_SCALE = 4;
constexpr int TU_EULER = 5;

// One elementary matrix of a transform. Units are shared: game code and scripts keep
// a handle and change the value, and the unit tells the transform that owns it.
class ITransformUnit : public virtual IBase {
public:
    // The scripts' values of the unit are forgotten: its transform or holder let it go.
    ~ITransformUnit() override;

    virtual int getType() const = 0;
    virtual void setNotify(ITransformNotify* notify) = 0;
    virtual ITransformNotify* getNotify() const = 0;
    // M := U × M, U being this unit's matrix.
    virtual void mulMatrix(Matrix3F& m) const = 0;
    virtual void setValueFloat(int index, float value) = 0;
    virtual void setMatrix(const Matrix3F& m) = 0;
    virtual void setTranslate(const Vector2F& t) = 0;
    // Degrees.
    virtual void setRotationAngle(float degrees) = 0;
    virtual void setScale(const Vector2F& s) = 0;
    virtual float getValueFloat(int index) const = 0;
    virtual const Matrix3F* getMatrix() const = 0;
    virtual float getRotationAngle() const = 0;
    virtual const Vector2F* getTranslate() const = 0;
    virtual const Vector2F* getScale() const = 0;
    // Hands this unit's value to the other unit's setter of this unit's kind; a unit
    // of another kind ignores it.
    virtual void copyValueTo(ITransformUnit* other) const = 0;
};

// The neutral form of every operation; each kind overrides its own setter and getter.
class TransformUnitBase : public ITransformUnit {
public:
    explicit TransformUnitBase(ITransformNotify* notify) : notify_(notify) {}

    void setNotify(ITransformNotify* notify) override { notify_ = notify; }
    ITransformNotify* getNotify() const override { return notify_; }
    void setValueFloat(int, float) override {}
    void setMatrix(const Matrix3F&) override {}
    void setTranslate(const Vector2F&) override {}
    void setRotationAngle(float) override {}
    void setScale(const Vector2F&) override {}
    float getValueFloat(int) const override { return 0.0f; }
    const Matrix3F* getMatrix() const override { return nullptr; }
    float getRotationAngle() const override { return 0.0f; }
    const Vector2F* getTranslate() const override { return nullptr; }
    const Vector2F* getScale() const override { return nullptr; }

protected:
    void changed() {
        if (notify_) notify_->notifyTransformChanged(this);
    }

private:
    ITransformNotify* notify_;
};

class MatrixTransformUnit : public TransformUnitBase {
public:
    using TransformUnitBase::TransformUnitBase;
    int getType() const override { return TU_MATRIX; }
    void mulMatrix(Matrix3F& m) const override;
    void setMatrix(const Matrix3F& m) override {
        matrix_ = m;
        changed();
    }
    const Matrix3F* getMatrix() const override { return &matrix_; }
    void copyValueTo(ITransformUnit* other) const override {
        if (other) other->setMatrix(matrix_);
    }

private:
    Matrix3F matrix_;
};

class TranslateTransformUnit : public TransformUnitBase {
public:
    using TransformUnitBase::TransformUnitBase;
    int getType() const override { return TU_TRANSLATE; }
    void mulMatrix(Matrix3F& m) const override;
    void setTranslate(const Vector2F& t) override {
        translate_ = t;
        changed();
    }
    const Vector2F* getTranslate() const override { return &translate_; }
    void copyValueTo(ITransformUnit* other) const override {
        if (other) other->setTranslate(translate_);
    }

private:
    Vector2F translate_;
};

class RotateTransformUnit : public TransformUnitBase {
public:
    using TransformUnitBase::TransformUnitBase;
    int getType() const override { return TU_ROTATE; }
    void mulMatrix(Matrix3F& m) const override;
    void setRotationAngle(float degrees) override {
        angle_ = degrees;
        changed();
    }
    float getRotationAngle() const override { return angle_; }
    void copyValueTo(ITransformUnit* other) const override {
        if (other) other->setRotationAngle(angle_);
    }

private:
    float angle_ = 0.0f;
};

class ScaleTransformUnit : public TransformUnitBase {
public:
    using TransformUnitBase::TransformUnitBase;
    int getType() const override { return TU_SCALE; }
    void mulMatrix(Matrix3F& m) const override;
    void setScale(const Vector2F& s) override {
        scale_ = s;
        changed();
    }
    const Vector2F* getScale() const override { return &scale_; }
    void copyValueTo(ITransformUnit* other) const override {
        if (other) other->setScale(scale_);
    }

private:
    Vector2F scale_{1.0f, 1.0f};
};

// A rotation by `radians` about the origin, counter-clockwise, as a row-vector matrix.
Matrix3F rotationMatrix(float radians);

}  // namespace kestrel
