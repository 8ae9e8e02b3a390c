/*
 * Checks the rigid-body and articulated inertias against dense 6 × 6 matrices and against small
 * cases worked by hand. The structured operation runs on compact blocks, while inertia_matrix and
 * motion_matrix expand the same operands for an ordinary matrix product. Results that go through
 * different roundings are compared with isApprox, and copied or whole-number results exactly. The
 * last tests fix how mul_axes and transpose_mul treat zero, few and too many axis columns.
 */
#include "velkora_math/spatial/spatial_inertia.hpp"

#include <array>
#include <vector>

#include <gtest/gtest.h>

#include "spatial_matrices.hpp"
#include "tarven_utils/fault.hpp"
#include "velkora_math/spatial/subspace_axes.hpp"

namespace {

using namespace spatial_test;
using velkora_math::SymmetricMat3;
using Vector6 = Eigen::Matrix<float, 6, 1>;
using velkora_math::spatial::spatial_vec::Force;
using velkora_math::spatial::spatial_vec::Motion;
using velkora_math::spatial::spatial_vec::SpatialVector;
using velkora_math::spatial::subspace_axes::ForceColumns;
using velkora_math::spatial::subspace_axes::SubspaceAxesViewExt;

// The first three numbers are the angular part and the last three the linear part, so motion(0, 0,
// 1, 0, 0, 0) is a rotation about z and motion(0, 0, 0, 1, 0, 0) a translation along x.
SpatialVector<Motion> motion(float a, float b, float c, float d, float e, float f) {
  return SpatialVector<Motion>::from_parts({a, b, c}, {d, e, f});
}
SpatialVector<Force> force(float a, float b, float c, float d, float e, float f) {
  return SpatialVector<Force>::from_parts({a, b, c}, {d, e, f});
}

/// A general symmetric 6×6 inertia (not of one rigid body).
ArticulatedBodyInertia sample_articulated() {
  ArticulatedBodyInertia a;
  // Symmetric blocks list the upper triangle row by row: (0,0), (0,1), (0,2), (1,1), (1,2), (2,2).
  a.angular_block = {2.0f, 0.1f, -0.2f, 1.5f, 0.3f, 1.8f};
  a.linear_block = {4.0f, -0.4f, 0.2f, 3.5f, 0.1f, 5.0f};
  // The coupling block is deliberately not symmetric: using C where Cᵀ belongs then changes the
  // result.
  a.coupling_block << 0.1f, -0.5f, 0.3f,
                      0.7f, 0.2f, -0.6f,
                      -0.2f, 0.4f, 0.05f;
  return a;
}

TEST(SymmetricMat3, EntriesInStorageOrder) {
  const SymmetricMat3 s{1, 2, 3, 4, 5, 6};
  Eigen::Matrix3f m;
  m << 1, 2, 3,
       2, 4, 5,
       3, 5, 6;
  EXPECT_EQ(s.to_matrix(), m);
  EXPECT_EQ(SymmetricMat3::from_matrix(m), s);
}

TEST(RigidBodyInertia, CenterOfMass) {
  struct Case { float mass; Eigen::Vector3f first_moment; Eigen::Vector3f expected; };
  // A mass of ±1e-8 counts as zero and gives the origin, where a plain division would give 2 /
  // 1e-8 = 2e8. The cut-off goes by magnitude, not sign: mass −2 still divides, 2 / −2 = −1.
  for (const Case& c : {Case{2.0f, {2, 4, 6}, {1, 2, 3}},
                        Case{1e-8f, {2, 4, 6}, {0, 0, 0}},
                        Case{-1e-8f, {1, 1, 1}, {0, 0, 0}},
                        Case{0.0f, {0, 0, 0}, {0, 0, 0}},
                        Case{-2.0f, {2, 0, 0}, {-1, 0, 0}}}) {
    RigidBodyInertia i;
    i.mass = c.mass;
    i.first_moment = c.first_moment;
    EXPECT_EQ(i.center_of_mass(), c.expected) << "mass " << c.mass;
  }
}

TEST(RigidBodyInertia, ApplyInertiaMatchesItsMatrixAndByHand) {
  const RigidBodyInertia i = body(2.0f, {0.1f, -0.3f, 0.2f}, sample_rotational_inertia());
  const SpatialVector<Motion> v = motion(0.4f, -1.0f, 0.3f, 0.8f, 0.2f, -0.5f);
  EXPECT_TRUE(i.apply_inertia(v).data.isApprox(inertia_matrix(i) * v.data, 1e-6f));

  // A point mass 2 at (1, 0, 0), translating along y at unit speed: momentum (0, 2, 0),
  // angular momentum about the origin c × p = (0, 0, 2).
  const RigidBodyInertia point = body(2.0f, {1, 0, 0}, Eigen::Matrix3f::Zero());
  // Here J = diag(0, 2, 2) and h = (2, 0, 0). With no rotation the angular part is h × v = (0, 0,
  // 2) and the linear part 2·v = (0, 2, 0), all exact in float.
  EXPECT_EQ(point.apply_inertia(motion(0, 0, 0, 0, 1, 0)), force(0, 0, 2, 0, 2, 0));
  EXPECT_EQ(RigidBodyInertia{}.apply_inertia(v), force(0, 0, 0, 0, 0, 0));
}

TEST(ArticulatedBodyInertia, DefaultIsZero) {
  // Sizing the vector value-initialises its elements, so this covers inertias that no code has
  // filled in.
  std::vector<ArticulatedBodyInertia> pooled(2);
  EXPECT_EQ(inertia_matrix(pooled[1]), Matrix6::Zero());
}

TEST(ArticulatedBodyInertia, FromRigidBodyIsTheSameMatrix) {
  const RigidBodyInertia i = body(1.7f, {0.5f, 0.25f, -1.0f}, sample_rotational_inertia());
  const ArticulatedBodyInertia a = ArticulatedBodyInertia::from_rigid_body(i);
  EXPECT_EQ(inertia_matrix(a), inertia_matrix(i));
  // The coupling block is [h]×, columns (0, h_z, −h_y), (−h_z, 0, h_x), (h_y, −h_x, 0).
  const Eigen::Vector3f h = i.first_moment;
  EXPECT_EQ(a.coupling_block.col(0), Eigen::Vector3f(0, h.z(), -h.y()));
  EXPECT_EQ(a.coupling_block.col(2), Eigen::Vector3f(h.y(), -h.x(), 0));
}

TEST(ArticulatedBodyInertia, AddCongruentAccumulatesXTransposeSX) {
  const ArticulatedBodyInertia source = sample_articulated();
  for (const PluckerTransform& x : sample_transforms()) {
    // The target starts non-zero, so an add_congruent that overwrote it instead of adding to it
    // would fail.
    ArticulatedBodyInertia target = ArticulatedBodyInertia::from_rigid_body(body(1.0f, {0, 0, 0.5f}, Eigen::Matrix3f::Identity()));
    const Matrix6 before = inertia_matrix(target);
    target.add_congruent(x, source);
    const Matrix6 mx = motion_matrix(x);
    EXPECT_TRUE(inertia_matrix(target).isApprox(before + mx.transpose() * inertia_matrix(source) * mx, 1e-5f));
  }
}

TEST(ArticulatedBodyInertia, AddCongruentOfARigidBodyIsItsInertiaInTheParentFrame) {
  // Xᵢᵀ I_child Xᵢ is the child's inertia expressed in the parent frame, Xᵢ⁻¹ applied
  // to the body: the composite-inertia step of the mass matrix.
  const RigidBodyInertia child = body(2.0f, {0.3f, 0.0f, -0.4f}, sample_rotational_inertia());
  for (const PluckerTransform& x : sample_transforms()) {
    // Starts at zero, so what is compared is the transformed child alone.
    ArticulatedBodyInertia parent;
    parent.add_congruent(x, ArticulatedBodyInertia::from_rigid_body(child));
    // x carries parent coordinates to child coordinates; its inverse is needed to express the
    // child's inertia in the parent frame.
    const RigidBodyInertia expected = x.inverse().transform_inertia(child);
    EXPECT_TRUE(inertia_matrix(parent).isApprox(inertia_matrix(expected), 1e-5f));
  }
}

TEST(ArticulatedBodyInertia, MulAxesMatchesTheMatrix) {
  const ArticulatedBodyInertia a = sample_articulated();
  // One pure rotation, one pure translation and one mixed axis. The first two pick out single
  // columns of the matrix, the third exercises all four blocks at once.
  const std::array<SpatialVector<Motion>, 3> axes = {motion(0, 0, 1, 0, 0, 0), motion(0, 0, 0, 1, 0, 0),
                                                     motion(0.6f, 0.0f, 0.8f, 0.2f, -0.1f, 0.3f)};
  const ForceColumns f = a.mul_axes(axes);
  ASSERT_EQ(f.size(), 3u);
  for (std::size_t j = 0; j < 3; ++j) {
    EXPECT_TRUE(f[j].data.isApprox(inertia_matrix(a) * axes[j].data, 1e-6f)) << "column " << j;
  }
  EXPECT_EQ(a.mul_axes({}).size(), 0u);
}

TEST(ArticulatedBodyInertia, MulAxesRefusesMoreThanSixColumns) {
  const std::vector<SpatialVector<Motion>> axes(7);
  try {
    (void)sample_articulated().mul_axes(axes);
    // Without this line the test would pass when mul_axes returned normally, as the check in the
    // handler would never run.
    ADD_FAILURE() << "no fault";
  } catch (const tarven_utils::Fault& f) {
    // The full text is compared, count included, so a change of wording in mul_axes has to be made
    // here as well.
    EXPECT_EQ(f.message(), "mul_axes takes at most 6 axis columns, got 7");
  }
}

TEST(SubspaceAxesViewExt, TransposeMul) {
  const SpatialVector<Force> f = force(1, 2, 3, 4, 5, 6);
  // One column: the dot product in slot 0, zeros after it.
  const std::array<SpatialVector<Motion>, 1> hinge = {motion(0, 0, 1, 0, 0, 0)};
  Vector6 expected;
  // The hinge turns about z, so slot 0 is 1 · 3, the z moment of f.
  expected << 3, 0, 0, 0, 0, 0;
  EXPECT_EQ(SubspaceAxesViewExt::transpose_mul(hinge, f), expected);

  // Three translation columns read the linear part.
  const std::array<SpatialVector<Motion>, 3> translation = {motion(0, 0, 0, 1, 0, 0), motion(0, 0, 0, 0, 1, 0),
                                                            motion(0, 0, 0, 0, 0, 1)};
  expected << 4, 5, 6, 0, 0, 0;
  EXPECT_EQ(SubspaceAxesViewExt::transpose_mul(translation, f), expected);

  // Beyond six columns only the first six are read.
  std::vector<SpatialVector<Motion>> many(7, motion(1, 1, 1, 1, 1, 1));
  // Each column of ones gives 1 + 2 + 3 + 4 + 5 + 6 = 21 in its slot. A seventh column is ignored
  // here, whereas mul_axes throws on it.
  EXPECT_EQ(SubspaceAxesViewExt::transpose_mul(many, f), Vector6::Constant(21));
  EXPECT_EQ(SubspaceAxesViewExt::transpose_mul({}, f), Vector6::Zero());
}

}  // namespace
