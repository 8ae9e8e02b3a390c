#include <algorithm>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>
#include <Eigen/Dense>
#include <Eigen/Geometry>

#include "tarvensim_core/pipeline/constraints/buffer/generic_constraint_buffer.hpp"
#include "tarvensim_core/pipeline/constraints/jacobian/link_linear_constraint_jacobi.hpp"
#include "tarvensim_core/pipeline/constraints/jacobian/link_pair_linear_constraint_jacobi.hpp"

namespace {

using tarvensim_core::pipeline::constraints::buffer::EntryFloor;
using tarvensim_core::pipeline::constraints::buffer::UnilateralBuffer;
using tarvensim_core::pipeline::constraints::jacobian::axis_dots;
using tarvensim_core::pipeline::constraints::jacobian::LinkPairLinearConstraintJacobi;
using Vector6d = Eigen::Matrix<double, 6, 1>;
using Matrix6d = Eigen::Matrix<double, 6, 6>;

/// A free body's six degrees of freedom as world motion axes about the origin: the
/// translations (0, e_k), then the turns about its own axes through its centre r,
/// (R e_k, r × R e_k).
Matrix6d free_body_axes(const Eigen::Vector3d& r, const Eigen::Matrix3d& rotation) {
  Matrix6d axes = Matrix6d::Zero();
  for (int k = 0; k < 3; ++k) {
    axes.block<3, 1>(3, k) = Eigen::Vector3d::Unit(k);
    axes.block<3, 1>(0, 3 + k) = rotation.col(k);
    axes.block<3, 1>(3, 3 + k) = r.cross(rotation.col(k));
  }
  return axes;
}

struct Body {
  Eigen::Vector3d centre;
  Eigen::Matrix3d rotation;
};

/// The wrench (moment about the origin, force) on each body that a row's stored
/// entries stand for: a body's impulse per unit λ is g_k = S_kᵀ w over its axes S,
/// so w = S⁻ᵀ g, with the entries the buffer dropped taken as 0.
std::vector<Vector6d> wrenches_of_row(const UnilateralBuffer& buffer, const std::vector<Matrix6d>& axes) {
  std::vector<Vector6d> impulses(axes.size(), Vector6d::Zero());
  const auto columns = buffer.row_columns(0);
  const auto values = buffer.row_values(0);
  for (std::size_t e = 0; e < columns.size(); ++e) impulses[columns[e] / 6](columns[e] % 6) = values[e];
  std::vector<Vector6d> wrenches;
  for (std::size_t b = 0; b < axes.size(); ++b) wrenches.push_back(axes[b].transpose().lu().solve(impulses[b]));
  return wrenches;
}

// A sliding row acts on two free bodies at one point m along t: −t at m on a, +t at m
// on b. The entries the buffer keeps under `EntryFloor::RowRelative` must stand for
// exactly those forces, so that the row's impulse changes neither momentum, linear or
// angular. Directions and lever arms with components of 1e-5 … 1e-4 (a grazing
// impact's friction axis) give entries under 1e-4; the absolute 1e-4 floor drops them,
// and leaves a net moment of their size times the bodies' distance.
TEST(PointRow, TheKeptEntriesPutEqualAndOppositeForcesOnTwoBodiesAtThePoint) {
  struct Case {
    Eigen::Vector3f t;
    Eigen::Vector3f m;
    Body a, b;
  };
  const Eigen::Matrix3d identity = Eigen::Matrix3d::Identity();
  const Eigen::Matrix3d turned = Eigen::AngleAxisd(0.7, Eigen::Vector3d(1, -2, 0.5).normalized()).toRotationMatrix();
  const std::vector<Case> cases = {
      {Eigen::Vector3f(0.6f, 0.8f, 7e-5f), {-0.5f, 0.12f, 0.0f},
       {{-0.6, 0.12, 0.0}, identity}, {{0, 0, 0}, turned}},
      {Eigen::Vector3f(3e-5f, -4e-5f, 1.0f), {0.3f, 2e-5f, 0.01f},
       {{0.2, 0.0, 0.0}, turned}, {{0.5, 0.0, 0.0}, identity}},
      {Eigen::Vector3f(0.0f, 1.0f, 9e-5f), {1.0f, -0.5f, 5e-5f},
       {{0.9, -0.5, 0.0}, identity}, {{1.2, -0.5, 0.0}, identity}},
      {Eigen::Vector3f(-0.28f, 0.96f, 0.0f), {-0.2f, 0.1f, 0.3f},
       {{-0.3, 0.1, 0.3}, turned}, {{0.1, 0.1, 0.3}, turned}},
  };
  double worst_absolute_floor_net = 0.0;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const Eigen::Vector3f t = c.t.normalized();
    const std::vector<Matrix6d> axes = {free_body_axes(c.a.centre, c.a.rotation),
                                        free_body_axes(c.b.centre, c.b.rotation)};
    std::vector<float> world_axes;
    for (const Matrix6d& body : axes) {
      for (int k = 0; k < 6; ++k) {
        for (int j = 0; j < 6; ++j) world_axes.push_back(static_cast<float>(body(j, k)));
      }
    }
    // The contact writer's row: both chains' entries, a's then b's.
    const std::vector<std::uint64_t> dofs_a = {0, 1, 2, 3, 4, 5}, dofs_b = {6, 7, 8, 9, 10, 11};
    std::vector<float> values(12);
    axis_dots(world_axes, dofs_a, LinkPairLinearConstraintJacobi::side_a(t, c.m), values.data());
    axis_dots(world_axes, dofs_b, LinkPairLinearConstraintJacobi::side_b(t, c.m), values.data() + 6);
    std::vector<std::uint64_t> columns = dofs_a;
    columns.insert(columns.end(), dofs_b.begin(), dofs_b.end());
    const auto wrenches = [&](EntryFloor floor) {
      UnilateralBuffer buffer;
      buffer.reset(12);
      EXPECT_TRUE(buffer.push_entries(columns, values, {}, 0.0f, floor).first) << i;
      return wrenches_of_row(buffer, axes);
    };
    const std::vector<Vector6d> w = wrenches(EntryFloor::RowRelative);
    const Eigen::Vector3d m = c.m.cast<double>(), td = t.cast<double>();
    Vector6d at_point;
    at_point << m.cross(td), td;
    // Rounding: the entries' float sums, about 1e-7 of the lever arms.
    const double tolerance = 2e-6;
    EXPECT_LT((w[1] - at_point).norm(), tolerance) << i << ": the force on b is +t at m";
    EXPECT_LT((w[0] + at_point).norm(), tolerance) << i << ": the force on a is −t at m";
    EXPECT_LT((w[0] + w[1]).norm(), tolerance) << i << ": no net moment or force";
    const std::vector<Vector6d> floored = wrenches(EntryFloor::Absolute);
    worst_absolute_floor_net = std::max(worst_absolute_floor_net, (floored[0] + floored[1]).norm());
  }
  // The fixture shows the fault: under the absolute floor some case is left a net wrench.
  EXPECT_GT(worst_absolute_floor_net, 1e-5);
}

}  // namespace
