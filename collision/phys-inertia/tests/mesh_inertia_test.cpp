/*
 * Checks what tetrahedron and mesh compute against values worked out by hand for a corner
 * tetrahedron and several boxes. The tetrahedron tests compare raw tensors about the origin; the
 * mesh tests pass triangle lists and compare centre of mass, principal moments and axes. An unset
 * centre or axes optional stands for no offset or no turn, so tests that read one assert first
 * that it holds a value. The last test covers the defaults of Inertia and how tensor() combines
 * moments and axes.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "meshes.hpp"
#include "phys_inertia/mass_properties.hpp"

namespace mesh_inertia_test {

namespace {

using namespace inertia_test;
using phys_inertia::Inertia;
using phys_inertia::mesh;
using phys_inertia::tetrahedron;

// Eigen's isApprox is relative: the difference may be at most this fraction of the smaller norm.
// Against a zero vector it would accept only an exact zero.
constexpr float kTol = 1e-5f;

TEST(Tetrahedron, CornerTetrahedronMatchesItsIntegrals) {
  // Over the corner simplex ∫x² dV = 1/60 and ∫xy dV = 1/120 with V = 1/6, so per unit
  // volume ⟨x²⟩ = 1/10 and ⟨xy⟩ = 1/20.
  Eigen::Matrix3f expected;
  // Each diagonal entry is the sum of two squares, 1/10 + 1/10 = 0.2, and each off-diagonal entry
  // is a negated product, −1/20 = −0.05.
  expected << 0.2f, -0.05f, -0.05f,
              -0.05f, 0.2f, -0.05f,
              -0.05f, -0.05f, 0.2f;
  const Eigen::Matrix3f t = tetrahedron({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
  EXPECT_TRUE(t.isApprox(expected, 1e-6f)) << t;
}

TEST(Tetrahedron, ObeysTheParallelAxisTheorem) {
  // The tensor about the origin is the one about the centroid plus that of a unit
  // point mass at the centroid.
  const Eigen::Vector3f p[4] = {{1.0f, 0.5f, -0.2f}, {2.5f, 0.1f, 0.3f}, {1.2f, 1.9f, 0.0f}, {1.4f, 0.7f, 2.1f}};
  // The centroid of a uniform solid tetrahedron is the plain mean of its four corners.
  const Eigen::Vector3f c = (p[0] + p[1] + p[2] + p[3]) / 4;
  const Eigen::Matrix3f about_centroid = tetrahedron(p[0] - c, p[1] - c, p[2] - c, p[3] - c);
  const Eigen::Matrix3f point = c.squaredNorm() * Eigen::Matrix3f::Identity() - c * c.transpose();
  EXPECT_TRUE(tetrahedron(p[0], p[1], p[2], p[3]).isApprox(about_centroid + point, 1e-5f));
}

TEST(MeshInertia, UnitCubeOffCentre) {
  const Inertia i = mesh(box({1, 1, 1}, {2, 0, 0}));
  ASSERT_TRUE(i.center_of_mass.has_value());
  EXPECT_TRUE(i.center_of_mass->isApprox(Eigen::Vector3f(2, 0, 0), kTol));
  // A unit cube has (1 + 1)/12 = 1/6 about its own centre. About the origin, y and z would gain 2²
  // = 4, so this also shows that the moments are taken at the centre of mass.
  EXPECT_TRUE(i.principal_moments.isApprox(Eigen::Vector3f::Constant(1.0f / 6), kTol));
}

TEST(MeshInertia, BoxAtTheOriginHasNoOffsetAndNoTurn) {
  // Solid box a × b × c: I_x = (b² + c²)/12, ... for unit mass.
  const Inertia i = mesh(box({2, 1, 0.5f}, {0, 0, 0}));
  EXPECT_FALSE(i.center_of_mass.has_value());
  EXPECT_FALSE(i.principal_axes.has_value());
  // With a = 2, b = 1, c = 0.5 the sums are 1 + 0.25, 4 + 0.25 and 4 + 1, listed in x, y, z order.
  EXPECT_TRUE(i.principal_moments.isApprox(Eigen::Vector3f(1.25f / 12, 4.25f / 12, 5.0f / 12), kTol));
}

TEST(MeshInertia, RotatedBoxRecoversItsAxes) {
  const Eigen::Quaternionf turn(Eigen::AngleAxisf(0.4f, Eigen::Vector3f::UnitZ()));
  const Inertia i = mesh(box({2, 1, 0.5f}, {0, 0, 0}, turn));
  EXPECT_TRUE(i.principal_moments.isApprox(Eigen::Vector3f(1.25f / 12, 4.25f / 12, 5.0f / 12), kTol));
  ASSERT_TRUE(i.principal_axes.has_value());
  // coeffs() lists x, y, z, w, and a turn of 0.4 has the half angle 0.2. Since q and −q are the
  // same rotation, this check also fixes the sign.
  EXPECT_TRUE(i.principal_axes->coeffs().isApprox(Eigen::Vector4f(0, 0, std::sin(0.2f), std::cos(0.2f)), kTol))
      << i.principal_axes->coeffs().transpose();
}

TEST(MeshInertia, TetrahedronAboutItsCentroid) {
  // About the centroid (1/4, 1/4, 1/4): diagonal 1/5 − 1/8 = 3/40, products −1/20 + 1/16 = 1/80
  // (stored negated: the tensor's off-diagonal is +1/80). Eigenvalues 3/40 + 2/80 = 1/10
  // along (1, 1, 1) and 3/40 − 1/80 = 1/16 twice.
  const Inertia i = mesh(corner_tetrahedron());
  ASSERT_TRUE(i.center_of_mass.has_value());
  EXPECT_TRUE(i.center_of_mass->isApprox(Eigen::Vector3f::Constant(0.25f), kTol));
  Eigen::Matrix3f expected = Eigen::Matrix3f::Constant(1.0f / 80);
  expected.diagonal().setConstant(3.0f / 40);
  EXPECT_TRUE(i.tensor().isApprox(expected, kTol)) << i.tensor();
  // Two moments are equal, so their axes are not unique and the order of the moments is not
  // assumed: the tensor is compared whole and the moments only after sorting a copy.
  Eigen::Vector3f sorted = i.principal_moments;
  std::sort(sorted.data(), sorted.data() + 3);
  EXPECT_TRUE(sorted.isApprox(Eigen::Vector3f(1.0f / 16, 1.0f / 16, 0.1f), kTol));
}

TEST(MeshInertia, WindingDoesNotMatter) {
  const std::vector<Triangle> triangles = box({2, 1, 0.5f}, {0.3f, -0.2f, 1.0f},
                                              Eigen::Quaternionf(Eigen::AngleAxisf(0.4f, Eigen::Vector3f::UnitZ())));
  // Swapping two corners of each triangle flips the sign of every signed volume, yet centre,
  // moments and axes must come out the same.
  const Inertia forward = mesh(triangles), backward = mesh(reversed(triangles));
  ASSERT_TRUE(forward.center_of_mass && backward.center_of_mass);
  EXPECT_TRUE(forward.center_of_mass->isApprox(*backward.center_of_mass, kTol));
  EXPECT_TRUE(forward.principal_moments.isApprox(backward.principal_moments, kTol));
  ASSERT_TRUE(forward.principal_axes && backward.principal_axes);
  EXPECT_TRUE(forward.principal_axes->coeffs().isApprox(backward.principal_axes->coeffs(), kTol));
}

TEST(MeshInertia, ZeroVolumeGivesAllZero) {
  // The origin is a corner of this triangle, so the tetrahedron it spans with the origin is flat.
  // The second case has no triangles at all.
  const std::vector<Triangle> through_origin = {{Eigen::Vector3f(0, 0, 0), Eigen::Vector3f(1, 0, 0), Eigen::Vector3f(0, 1, 0)}};
  for (const auto& triangles : {through_origin, std::vector<Triangle>{}}) {
    const Inertia i = mesh(triangles);
    EXPECT_FALSE(i.principal_axes.has_value());
    EXPECT_FALSE(i.center_of_mass.has_value());
    EXPECT_EQ(i.principal_moments, Eigen::Vector3f::Zero());
  }
}

TEST(MeshInertia, TinyOffsetIsNotReported) {
  // 5e-6 is below the mesh threshold 1e-5 (compound reports it, see CompoundInertia).
  const Inertia i = mesh(box({1, 1, 1}, {5e-6f, 0, 0}));
  EXPECT_FALSE(i.center_of_mass.has_value());
}

TEST(Inertia, DefaultAndTensor) {
  const Inertia d;
  EXPECT_FALSE(d.principal_axes.has_value());
  EXPECT_FALSE(d.center_of_mass.has_value());
  // The default is a unit tensor, unlike the zero moments expected of a mesh without volume.
  EXPECT_EQ(d.principal_moments, Eigen::Vector3f(1, 1, 1));
  EXPECT_EQ(d.tensor(), Eigen::Matrix3f::Identity());

  Inertia turned;
  // Three different moments make a mix-up of axes visible: after the turn, 1 belongs to y and 2 to
  // x.
  turned.principal_moments = {1, 2, 3};
  turned.principal_axes = Eigen::Quaternionf(Eigen::AngleAxisf(static_cast<float>(M_PI / 2), Eigen::Vector3f::UnitZ()));
  // A quarter turn about z puts the first principal axis along y.
  EXPECT_TRUE(turned.tensor().isApprox(Eigen::Vector3f(2, 1, 3).asDiagonal().toDenseMatrix(), 1e-6f));
}

}  // namespace

}  // namespace mesh_inertia_test
