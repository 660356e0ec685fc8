/*
 * Pins down the conventions of the 4x4 matrix: column-major storage, column vectors, and products
 * whose right operand acts first. Later tests build on these to check inversion, the perspective
 * and orthographic projections, and the look-at view, mostly by transforming a known point and
 * reading where it lands. Singular matrices and degenerate projections have their own tests, which
 * show that such input leaves the matrix as it was.
 */
#include "wren/math/Mat4.h"

#include <gtest/gtest.h>

#include <cmath>

namespace wren {
namespace {

// Compares element by element, so a failure names the index that is off. The tolerance can be
// widened where the matrix mixes large and small values.
void expectNear(const Mat4& actual, const Mat4& expected, float tolerance = 1e-5f)
{
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << "element " << i;
    }
}

TEST(Mat4Test, RowByRowConstructorStoresColumnMajor)
{
    const Mat4 m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    // Row r, column c is stored at index c*4 + r: the 2 from row 0, column 1 lands at index 4.
    const float expected[16] = {1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16};
    Mat4 viaSet;
    viaSet.set(expected);
    EXPECT_EQ(m, viaSet);
    EXPECT_EQ(Mat4(), Mat4::IDENTITY);
}

TEST(Mat4Test, ProductAppliesRightOperandFirst)
{
    Mat4 translate;
    Mat4::createTranslation(10, 0, 0, &translate);
    Mat4 rotate;
    Mat4::createRotationY(static_cast<float>(M_PI / 2), &rotate);

    // translate x rotate: rotate (1,0,0) to (0,0,-1), then move by 10 in x.
    Vec3 p(1, 0, 0);
    (translate * rotate).transformPoint(&p);
    EXPECT_NEAR(p.x, 10, 1e-5);
    EXPECT_NEAR(p.z, -1, 1e-5);

    Mat4 m = translate;
    m.multiply(rotate);
    expectNear(m, translate * rotate);

    // Aliasing the destination with an operand.
    Mat4 alias = translate;
    // The destination is also the left operand, so the product must not overwrite elements that it
    // still has to read.
    Mat4::multiply(alias, rotate, &alias);
    expectNear(alias, translate * rotate);

    Mat4 moved;
    // A default matrix is the identity, so translating it leaves a pure translation.
    moved.translate(1, 2, 3);
    Vec3 origin;
    moved.transformPoint(Vec3(), &origin);
    EXPECT_EQ(origin, Vec3(1, 2, 3));
}

TEST(Mat4Test, RotationLayout)
{
    Mat4 rx;
    Mat4::createRotationX(static_cast<float>(M_PI / 2), &rx);
    Vec3 y(0, 1, 0);
    // A positive quarter turn about x carries +y to +z, which fixes the sign of the sine terms.
    rx.transformPoint(&y);
    EXPECT_NEAR(y.y, 0, 1e-6);
    EXPECT_NEAR(y.z, 1, 1e-6);
}

TEST(Mat4Test, TransformVectorUsesW)
{
    Mat4 t;
    Mat4::createTranslation(5, 6, 7, &t);
    // With w = 0 the translation column is multiplied away, so directions do not move.
    Vec4 direction(1, 1, 1, 0);
    t.transformVector(&direction);
    EXPECT_EQ(direction, Vec4(1, 1, 1, 0));
    Vec4 point;
    t.transformVector(Vec4(1, 1, 1, 1), &point);
    EXPECT_EQ(point, Vec4(6, 7, 8, 1));
    Vec3 out;
    // w = 2 doubles the translation: 1 + 2*5 = 11, 1 + 2*6 = 13, 1 + 2*7 = 15. The result is not
    // divided by w.
    t.transformVector(1, 1, 1, 2, &out);
    EXPECT_EQ(out, Vec3(11, 13, 15));
}

TEST(Mat4Test, InverseOfRegularMatrix)
{
    // The determinant is 6, well away from zero. Both product orders are checked.
    const Mat4 m(2, 1, 0, 3, 0, 1, 4, 1, 1, 0, 1, 2, 0, 0, 0, 1);
    expectNear(m * m.getInversed(), Mat4::IDENTITY);
    expectNear(m.getInversed() * m, Mat4::IDENTITY);

    Mat4 perspective;
    Mat4::createPerspective(60, 4.0f / 3.0f, 10, 1000, &perspective);
    expectNear(perspective * perspective.getInversed(), Mat4::IDENTITY, 1e-4f);
}

TEST(Mat4Test, SingularMatrixIsReturnedUnchanged)
{
    // The second column is zero.
    const Mat4 m(1, 0, 3, 4, 5, 0, 7, 8, 9, 0, 11, 12, 0, 0, 0, 1);
    EXPECT_EQ(m.getInversed(), m);
    // Invertible on paper, but its determinant is about 1e-40, so small that the matrix is treated
    // as singular.
    EXPECT_EQ(Mat4(1e-10f, 0, 0, 0, 0, 1e-10f, 0, 0, 0, 0, 1e-10f, 0, 0, 0, 0, 1e-10f).getInversed(),
        Mat4(1e-10f, 0, 0, 0, 0, 1e-10f, 0, 0, 0, 0, 1e-10f, 0, 0, 0, 0, 1e-10f));
}

TEST(Mat4Test, Perspective)
{
    Mat4 p;
    Mat4::createPerspective(90, 2, 1, 3, &p);
    Mat4 expected;
    // A new Mat4 is the identity. The diagonal has to be cleared first, above all element 15,
    // which is 0 in a perspective matrix.
    std::fill(std::begin(expected.m), std::end(expected.m), 0.0f);
    // With a 90 degree field of view, 1/tan(45) = 1, divided by aspect 2 for x. Depth uses near 1
    // and far 3: -(3+1)/(3-1) = -2 and -2*3*1/(3-1) = -3.
    expected.m[0] = 0.5f;
    expected.m[5] = 1;
    expected.m[10] = -2;
    expected.m[11] = -1;
    expected.m[14] = -3;
    expectNear(p, expected);
}

TEST(Mat4Test, DegeneratePerspectiveLeavesDestination)
{
    // Half of these angles is 0, 90 and 180 degrees. The cotangent is unbounded at 0 and 180 and
    // zero at 90, so no usable projection exists.
    for (float fov : {0.0f, 180.0f, 360.0f}) {
        const Mat4 before(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
        Mat4 dst = before;
        Mat4::createPerspective(fov, 1.5f, 10, 100, &dst);
        EXPECT_EQ(dst, before) << fov;
    }
}

TEST(Mat4Test, OrthographicMapsBoxToClipCube)
{
    Mat4 o;
    Mat4::createOrthographicOffCenter(0, 480, 0, 320, -1024, 1024, &o);
    Vec4 corner;
    // The view looks down -z, so the near distance of -1024 is the plane z = 1024, and it maps to
    // -1.
    o.transformVector(Vec4(480, 320, 1024, 1), &corner);
    EXPECT_NEAR(corner.x, 1, 1e-6);
    EXPECT_NEAR(corner.y, 1, 1e-6);
    EXPECT_NEAR(corner.z, -1, 1e-6);
    o.transformVector(Vec4(0, 0, -1024, 1), &corner);
    EXPECT_NEAR(corner.x, -1, 1e-6);
    EXPECT_NEAR(corner.y, -1, 1e-6);
    EXPECT_NEAR(corner.z, 1, 1e-6);
}

TEST(Mat4Test, LookAtMovesEyeToOriginLookingDownZ)
{
    // The director's 3D camera for a 480 x 320 window.
    const float zEye = 320 / 1.1566f;
    Mat4 view;
    Mat4::createLookAt(Vec3(240, 160, zEye), Vec3(240, 160, 0), Vec3(0, 1, 0), &view);
    Vec3 eye(240, 160, zEye);
    view.transformPoint(&eye);
    EXPECT_NEAR(eye.x, 0, 1e-3);
    EXPECT_NEAR(eye.y, 0, 1e-3);
    EXPECT_NEAR(eye.z, 0, 1e-3);
    Vec3 centre;
    view.transformPoint(Vec3(240, 160, 0), &centre);
    // The target ends up straight ahead at the eye's distance, about 276.7, on the negative z
    // axis.
    EXPECT_NEAR(centre.z, -zEye, 1e-3);

    Mat4 fromFloats;
    // An up vector of length 5 gives the same view, so its length does not matter.
    Mat4::createLookAt(240, 160, zEye, 240, 160, 0, 0, 5, 0, &fromFloats);
    expectNear(fromFloats, view);
    EXPECT_EQ(view.m[3], 0);
    EXPECT_EQ(view.m[15], 1);
}

TEST(Mat4Test, LookAtRowsAreTheCameraAxes)
{
    Mat4 view;
    Mat4::createLookAt(Vec3(0, 0, 0), Vec3(-1, 0, 0), Vec3(0, 1, 0), &view);
    // z axis = (1,0,0), x axis = up x z = (0,0,-1), y axis = (0,1,0).
    EXPECT_NEAR(view.m[2], 1, 1e-6);
    // The axes are stored as rows, so the z component of the x axis is in row 0, column 2, which
    // is index 8.
    EXPECT_NEAR(view.m[8], -1, 1e-6);
    EXPECT_NEAR(view.m[5], 1, 1e-6);
}

} // namespace
} // namespace wren
