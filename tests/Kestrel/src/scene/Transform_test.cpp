/*
 * Builds transforms out of scale, rotate and translate units and checks the matrices, lookups and
 * notifications that come of them. A Probe owns slots of units; a unit tells its transform about a
 * change through its notify pointer, and the counters in Probe make that visible. Removal empties
 * a slot but does not close it up, so slot counts fall only after updateITransformUnit(). Expected
 * points are worked out by hand and compared through apply() and expectNear(). Units are held by
 * ref_ptr, so several tests keep them past their removal or past the transform itself.
 */
#include "Kestrel/src/scene/Transform.h"

#include <gtest/gtest.h>

#include <vector>

namespace kestrel {
namespace {

// A transform that counts the changes it hears of.
class Probe : public Transform {
public:
    // Compared with a value read just beforehand, because building up the transform may already
    // have raised it.
    int changed = 0;
    int resets = 0;

protected:
    void onTransformChanged() override { ++changed; }
    void onTransformReset() override { ++resets; }
};

// The point comes in by value because transformVector2D() writes its result over its argument.
Vector2F apply(const Matrix3F& m, Vector2F p) {
    m.transformVector2D(p);
    return p;
}

// A quarter turn has no exact sine and cosine in floats, so coordinates may differ by 1e-5.
void expectNear(const Vector2F& got, const Vector2F& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-5f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-5f) << what;
}

TEST(Transform, UnitsApplyInSlotOrder) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, Vector2F>> units;  // kind and value (the angle in x)
        Vector2F in;
        Vector2F out;
    } cases[] = {
        {"none", {}, {1, 2}, {1, 2}},
        {"translate (3, 4)", {{TU_TRANSLATE, {3, 4}}}, {1, 2}, {4, 6}},
        // Scale first: (1, 0) -> (2, 0); a quarter turn -> (0, 2); then (10, 2).
        {"scale, rotate 90, translate", {{TU_SCALE, {2, 2}}, {TU_ROTATE, {90, 0}}, {TU_TRANSLATE, {10, 0}}}, {1, 0}, {10, 2}},
        {"translate, then scale", {{TU_TRANSLATE, {10, 0}}, {TU_SCALE, {2, 2}}}, {1, 0}, {22, 0}},
        {"rotate 90 alone", {{TU_ROTATE, {90, 0}}}, {1, 0}, {0, 1}},
    };
    for (const Case& c : cases) {
        // A new transform for each case, or the units of the earlier cases would still apply.
        Probe t;
        for (const auto& [kind, value] : c.units) {
            ref_ptr<ITransformUnit> unit = t.addTransformUnit(kind);
            // Leaves the test on a refused unit, since the setters below go through the pointer.
            ASSERT_TRUE(unit) << c.name;
            if (kind == TU_TRANSLATE) unit->setTranslate(value);
            if (kind == TU_SCALE) unit->setScale(value);
            if (kind == TU_ROTATE) unit->setRotationAngle(value.x);
        }
        expectNear(apply(t.getWorldTransform(), c.in), c.out, c.name);
        // With no parent set, the local and the world matrix must move the point alike.
        expectNear(apply(t.getLocalTransform(), c.in), c.out, c.name);
    }
}

TEST(Transform, NearZeroRotationAndTranslationAreSkippedButScaleOneIsNot) {
    const Matrix3F start(1, 2, 0, 3, 4, 0, 0, 0, 1);
    struct Case {
        const char* name;
        int kind;
        Vector2F value;
        bool unchanged;
    } cases[] = {
        {"rotation 5e-8 degrees", TU_ROTATE, {5e-8f, 0}, true},
        {"translation (5e-8, 0)", TU_TRANSLATE, {5e-8f, 0}, true},
        {"translation (1e-7, 0)", TU_TRANSLATE, {1e-7f, 0}, false},
        {"scale (1, 1)", TU_SCALE, {1, 1}, true},
        {"scale (2, 1)", TU_SCALE, {2, 1}, false},
    };
    for (const Case& c : cases) {
        // Made without a transform to notify, the unit is applied straight to a matrix by
        // mulMatrix().
        ref_ptr<ITransformUnit> unit = Transform::createTransformUnit(c.kind, nullptr);
        if (c.kind == TU_ROTATE) unit->setRotationAngle(c.value.x);
        if (c.kind == TU_TRANSLATE) unit->setTranslate(c.value);
        if (c.kind == TU_SCALE) unit->setScale(c.value);
        Matrix3F m = start;
        unit->mulMatrix(m);
        // Here a change of 1e-7 has to show, which the tolerance of expectNear() would hide.
        // Multiplying by (1, 1) gives the same numbers back, so that case expects equality too.
        EXPECT_EQ(m == start, c.unchanged) << c.name;
    }
}

TEST(Transform, UnitKindsAndLookups) {
    Probe t;
    // A refused kind gives an empty reference and takes no slot, so the count stays at 0.
    EXPECT_FALSE(t.addTransformUnit(TU_EULER));
    EXPECT_FALSE(t.addTransformUnit(TU_NULL));
    EXPECT_EQ(t.getTransformCount(), 0);

    ref_ptr<ITransformUnit> first = t.addTransformUnit(TU_SCALE);
    t.addTransformUnit(TU_TRANSLATE);
    ref_ptr<ITransformUnit> second = t.addTransformUnit(TU_SCALE);
    EXPECT_EQ(t.getTransformUnit(TU_SCALE, 0), first.get());
    // The index counts units of the asked kind, not slots: this scale was added third but is
    // number 1 among the scales.
    EXPECT_EQ(t.getTransformUnit(TU_SCALE, 1), second.get());
    EXPECT_EQ(t.getTransformUnit(TU_SCALE, 2), nullptr);
    EXPECT_EQ(t.getTransformUnit(TU_ROTATE, 0), nullptr);

    // A unit hands its value only to a unit of its own kind.
    first->setScale({3, 4});
    ref_ptr<ITransformUnit> other = Transform::createTransformUnit(TU_SCALE, nullptr);
    ref_ptr<ITransformUnit> translate = Transform::createTransformUnit(TU_TRANSLATE, nullptr);
    first->copyValueTo(other.get());
    first->copyValueTo(translate.get());
    EXPECT_EQ(*other->getScale(), Vector2F(3, 4));
    EXPECT_EQ(*translate->getTranslate(), Vector2F(0, 0));
    // Asking a unit for a value of another kind gives null, so callers must check before they
    // dereference.
    EXPECT_EQ(translate->getScale(), nullptr);
}

TEST(Transform, RemovingLeavesAHoleUntilTheUnitsAreCompacted) {
    Probe t;
    ref_ptr<ITransformUnit> scale = t.addTransformUnit(TU_SCALE);
    ref_ptr<ITransformUnit> rotate = t.addTransformUnit(TU_ROTATE);
    ref_ptr<ITransformUnit> translate = t.addTransformUnit(TU_TRANSLATE);
    scale->setScale({2, 2});
    rotate->setRotationAngle(90);
    translate->setTranslate({10, 0});
    t.updateTranslform();

    // Read after the setup, so that only the removal counts below.
    const int before = t.changed;
    t.removeTransformUnit(rotate.get());
    EXPECT_EQ(t.changed, before + 1);
    // The slot of the rotation is empty but still counted.
    EXPECT_EQ(t.getTransformCount(), 3);
    // Scale then translate: (1, 0) -> (2, 0) -> (12, 0).
    expectNear(apply(t.getWorldTransform(), {1, 0}), {12, 0}, "without the rotation");
    // The dropped unit no longer tells the transform anything.
    rotate->setRotationAngle(45);
    EXPECT_EQ(t.changed, before + 1);

    // Compaction closes the hole: three slots become two, the remaining units are the same
    // objects, and exactly the local flag is left set.
    t.updateITransformUnit();
    EXPECT_EQ(t.getTransformCount(), 2);
    EXPECT_EQ(t.transformFlags(), Transform::kLocalDirty);
    EXPECT_EQ(t.getTransformUnit(TU_SCALE, 0), scale.get());
    EXPECT_EQ(t.getTransformUnit(TU_TRANSLATE, 0), translate.get());
}

TEST(Transform, ASeventhUnitIsRefusedHolesIncluded) {
    Probe t;
    std::vector<ref_ptr<ITransformUnit>> units;
    for (int i = 0; i < Transform::kMaxUnits; ++i) units.push_back(t.addTransformUnit(TU_TRANSLATE));
    for (const auto& unit : units) EXPECT_TRUE(unit);
    EXPECT_FALSE(t.addTransformUnit(TU_SCALE));
    EXPECT_EQ(t.getTransformCount(), Transform::kMaxUnits);

    // Emptying slot 2 leaves the hole in the middle, with units on both sides of it.
    t.removeTransformUnit(units[2].get());
    EXPECT_FALSE(t.addTransformUnit(TU_SCALE)) << "a hole still takes its slot";
    t.updateITransformUnit();
    EXPECT_TRUE(t.addTransformUnit(TU_SCALE));
}

TEST(Transform, UnitsOutlivingTheirTransformTellNobody) {
    ref_ptr<ITransformUnit> kept;
    ref_ptr<ITransformUnit> cleared;
    {
        // The inner block ends the transform's life while the two references outside keep its
        // units alive.
        Probe t;
        kept = t.addTransformUnit(TU_ROTATE);
        cleared = t.addTransformUnit(TU_TRANSLATE);
        EXPECT_EQ(kept->getNotify(), &t);
        t.removeTransformUnit(cleared.get());
        EXPECT_EQ(cleared->getNotify(), nullptr) << "dropped by remove";
        // Once compacted, the transform holds only the rotation, so its destructor has that one
        // unit left to let go of.
        t.updateITransformUnit();
    }
    EXPECT_EQ(kept->getNotify(), nullptr) << "its transform died";
    kept->setRotationAngle(30);  // would otherwise reach a dead transform
    // Without a transform to tell, the setter still stores its value.
    EXPECT_FLOAT_EQ(kept->getRotationAngle(), 30);

    Probe t;
    ref_ptr<ITransformUnit> scale = t.addTransformUnit(TU_SCALE);
    t.clearAllTransformUnit();
    EXPECT_EQ(scale->getNotify(), nullptr) << "dropped by clear";
    // Read after the clearing, which may itself count as a change.
    const int before = t.changed;
    scale->setScale({3, 3});
    EXPECT_EQ(t.changed, before);
}

TEST(Transform, WorldFollowsTheParentAndSharedUnits) {
    // Declared first and so destroyed last: the child's parent pointer stays valid for the child's
    // whole life.
    Probe parent;
    Probe child;
    child.setParent(&parent);
    parent.addTransformUnit(TU_TRANSLATE)->setTranslate({5, 0});
    child.addTransformUnit(TU_SCALE)->setScale({2, 2});
    // (1, 1) is scaled to (2, 2), then moved by (5, 0) to (7, 2). The parent's unit first would
    // give (12, 2).
    expectNear(apply(child.getWorldTransform(), {1, 1}), {7, 2}, "local, then the parent's");

    // A copy shares the unit objects: changing one moves both.
    Probe copy;
    copy.copyUnits(parent);
    parent.getTransformUnit(TU_TRANSLATE, 0)->setTranslate({1, 1});
    // The shared unit notifies only the transform it was added to, so the copy has to be told by
    // hand that its matrices are out of date.
    copy.notifyTransformChanged();
    expectNear(apply(copy.getWorldTransform(), {0, 0}), {1, 1}, "shared translation");
    EXPECT_EQ(copy.getTransformUnit(TU_TRANSLATE, 0)->getNotify(), &parent) << "the owner stays the original";
}

}  // namespace
}  // namespace kestrel
