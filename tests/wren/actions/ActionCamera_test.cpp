#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "wren/actions/ActionCamera.h"
#include "wren/actions/ActionManager.h"
#include "wren/nodes/Node.h"

namespace wren {
namespace {

class ActionCameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        node_ = Node::create();
        node_->retain();
    }
    void TearDown() override {
        node_->release();
        pool_.clear();
    }

    AutoreleasePool pool_{"camera action test"};
    Node* node_ = nullptr;
};

TEST_F(ActionCameraTest, OrbitTurnsTheNodeAboutTheVerticalAxis) {
    OrbitCamera* orbit = OrbitCamera::create(1, 1, 0, 0, 180, 0, 0);
    orbit->startWithTarget(node_);

    orbit->update(0);
    EXPECT_NEAR(node_->getNodeToParentTransform().m[0], 1, 1e-5f);

    orbit->update(0.5f);
    const Vec3 eye = orbit->getEye();
    EXPECT_NEAR(std::acos(eye.z / std::sqrt(eye.x * eye.x + eye.y * eye.y + eye.z * eye.z)), 1.5707964f, 1e-4f);
    EXPECT_NEAR(eye.x, FLT_EPSILON, 1e-10f);
    EXPECT_NEAR(node_->getNodeToParentTransform().m[0], 0, 1e-3f);

    orbit->update(1);
    const Mat4& m = node_->getNodeToParentTransform();
    // Seen from behind: x and z are mirrored, y is kept.
    EXPECT_NEAR(m.m[0], -1, 1e-3f);
    EXPECT_NEAR(m.m[5], 1, 1e-3f);
    EXPECT_NEAR(m.m[10], -1, 1e-3f);
}

TEST_F(ActionCameraTest, NotANumberStartsFromTheCamera) {
    OrbitCamera* orbit = OrbitCamera::create(1, NAN, 0, NAN, 0, NAN, 0);
    orbit->startWithTarget(node_);
    orbit->update(0);
    // The default camera: radius 1 (one FLT_EPSILON), zenith 0, azimuth 0.
    EXPECT_FLOAT_EQ(orbit->getEye().z, FLT_EPSILON);
    EXPECT_NEAR(orbit->getEye().x, 0, 1e-12f);
    EXPECT_NE(orbit->clone(), nullptr);
}

TEST_F(ActionCameraTest, AnchorPivotsTheViewAndAPlainCameraSetsNothing) {
    node_->setContentSize(Size(100, 50));
    node_->setAnchorPoint(Vec2(0.5f, 0.5f));
    node_->setPosition(Vec2(50, 25));  // the anchor sits at the origin of the parent
    const Mat4 before = node_->getNodeToParentTransform();

    ActionManager* manager = new ActionManager();
    manager->addAction(ActionCamera::create(), node_, false);
    manager->update(0.1f);
    manager->update(0.1f);
    EXPECT_EQ(node_->getNodeToParentTransform(), before);

    OrbitCamera* orbit = OrbitCamera::create(1, 1, 0, 0, 180, 0, 0);
    manager->addAction(orbit, node_, false);
    manager->update(0);
    manager->update(1);
    // Turned half-way round about the anchor: the anchor stays, the far corner is
    // mirrored across it (without the camera it would be at (100, 50)).
    const Vec2 anchor = node_->convertToWorldSpace(Vec2(50, 25));
    EXPECT_NEAR(anchor.x, 50, 1e-2f);
    EXPECT_NEAR(anchor.y, 25, 1e-2f);
    const Vec2 corner = node_->convertToWorldSpace(Vec2(100, 50));
    EXPECT_NEAR(corner.x, 0, 1e-2f);
    EXPECT_NEAR(corner.y, 50, 1e-2f);
    manager->release();
}

}  // namespace
}  // namespace wren
