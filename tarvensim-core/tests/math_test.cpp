/*
 * Checks two generators of unit vectors perpendicular to a normal n. The first returns a pair: u
 * is n crossed with a reference axis picked by |n_x|, and v is n × u. The second fills a caller's
 * vector with a requested number of directions, starting at that same u and turning about n.
 */
#include "tarvensim_core/math.hpp"

#include <cmath>
#include <vector>

#include <Eigen/Geometry>
#include <gtest/gtest.h>

namespace {

using tarvensim_core::math::generate_orthogonal_unit_vectors;
using tarvensim_core::math::generate_plannar_symmetric_unit_vectors;

TEST(OrthogonalUnitVectors, ReferenceAxisFollowsTheNormal) {
  // With n = (0, 0, 1) and reference (1, 0, 0), u = n × reference = (0, 1, 0) and v = n × u = (−1,
  // 0, 0).
  struct Case { Eigen::Vector3f n, u, v; };
  const Case cases[] = {
      // |n_x| ≥ 0.9: reference (0, 1, 0).
      {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
      {{-1, 0, 0}, {0, 0, -1}, {0, -1, 0}},
      // Otherwise reference (1, 0, 0).
      {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},
      {{0, 1, 0}, {0, 0, -1}, {-1, 0, 0}},
  };
  for (const Case& c : cases) {
    const auto [u, v] = generate_orthogonal_unit_vectors(c.n);
    EXPECT_EQ(u, c.u) << c.n.transpose();
    EXPECT_EQ(v, c.v) << c.n.transpose();
  }
}

TEST(OrthogonalUnitVectors, FormAFrameWithTheNormal) {
  const Eigen::Vector3f n = Eigen::Vector3f(0.3f, -0.5f, 0.8f).normalized();
  const auto [u, v] = generate_orthogonal_unit_vectors(n);
  EXPECT_NEAR(u.norm(), 1.0f, 1e-6f);
  EXPECT_NEAR(v.norm(), 1.0f, 1e-6f);
  EXPECT_NEAR(u.dot(n), 0.0f, 1e-6f);
  EXPECT_NEAR(v.dot(u), 0.0f, 1e-6f);
  // Fixes the handedness: −v would pass the norm and dot checks above.
  EXPECT_TRUE(u.cross(v).isApprox(n, 1e-6f));

  // A zero normal has no perpendicular; the result is non-finite, not a fallback axis.
  const auto [bad_u, bad_v] = generate_orthogonal_unit_vectors(Eigen::Vector3f::Zero());
  EXPECT_FALSE(std::isfinite(bad_u.x()));
}

TEST(PlanarSymmetricUnitVectors, SpreadOverHalfATurn) {
  const Eigen::Vector3f n(0, 0, 1);
  const Eigen::Vector3f u(0, 1, 0);  // n × (1, 0, 0)
  // Stale entries show that a call replaces the contents, even for a count of 0.
  std::vector<Eigen::Vector3f> out = {Eigen::Vector3f(9, 9, 9), Eigen::Vector3f(8, 8, 8)};

  generate_plannar_symmetric_unit_vectors(n, 0, out);
  EXPECT_TRUE(out.empty());

  generate_plannar_symmetric_unit_vectors(n, 1, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0], u);

  generate_plannar_symmetric_unit_vectors(n, 2, out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0], u);
  EXPECT_TRUE(out[1].isApprox(n.cross(u), 1e-6f)) << out[1].transpose();

  // Four directions 45° apart, spanning 135°.
  generate_plannar_symmetric_unit_vectors(n, 4, out);
  ASSERT_EQ(out.size(), 4u);
  for (std::size_t k = 0; k < 4; ++k) {
    // The step is π/4, so k = 3 ends at 135°; 180° would give −u, on the same line as u.
    const float angle = static_cast<float>(k) * static_cast<float>(M_PI) / 4;
    const Eigen::Vector3f expected = Eigen::AngleAxisf(angle, n) * u;
    EXPECT_TRUE((out[k] - expected).norm() < 1e-6f) << k << ": " << out[k].transpose();
  }
}

}  // namespace
