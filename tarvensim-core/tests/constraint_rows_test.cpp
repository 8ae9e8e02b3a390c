#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ranges>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <Eigen/Core>
#include <Eigen/Geometry>

#include "tarven_testing/fault_message.hpp"
#include "step_fixtures.hpp"
#include "tarvensim_core/pipeline/constraints/buffer/generic_constraint_buffer.hpp"
#include "tarvensim_core/pipeline/constraints/force/ranged_force.hpp"
#include "tarvensim_core/pipeline/constraints/jacobian/link_pair_linear_constraint_jacobi.hpp"
#include "tarvensim_core/pipeline/constraints/jacobian/link_rot_constraint_jacobi.hpp"
#include "tarvensim_core/pipeline/forward/dof_world_axes.hpp"
#include "tarvensim_core/utils/link_traversal_path.hpp"

namespace {

using namespace step_fixtures;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using tarvensim_core::model::constraint::ConstraintForceModel;
using tarvensim_core::pipeline::constraints::buffer::dense_segment;
using tarvensim_core::pipeline::constraints::buffer::EntryFloor;
using tarvensim_core::pipeline::constraints::buffer::EqualityBuffer;
using tarvensim_core::pipeline::constraints::buffer::JacobianEntry;
using tarvensim_core::pipeline::constraints::buffer::single_entry;
using tarvensim_core::pipeline::constraints::buffer::UnilateralBuffer;
using tarvensim_core::pipeline::constraints::force::ranged_force;
using tarvensim_core::pipeline::constraints::force::UnilateralForceParams;
using tarvensim_core::pipeline::constraints::jacobian::add_chain_row;
using tarvensim_core::pipeline::constraints::jacobian::append_path_dofs;
using tarvensim_core::pipeline::constraints::jacobian::LinkPairLinearConstraintJacobi;
using tarvensim_core::pipeline::constraints::jacobian::LinkRotConstraintJacobi;

constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(ConstraintBuffer, EntriesAtOrBelowTheThresholdAreDropped) {
  EqualityBuffer buffer;
  buffer.reset(5);
  const std::vector<JacobianEntry> row = {{0, 1e-4f}, {1, 1.0001e-4f}, {3, -1e-4f}, {4, -2.0f}};
  EXPECT_EQ(buffer.push(row, {}, 0.5f), std::pair(true, std::uint64_t{0}));
  EXPECT_THAT(buffer.col_indices, ElementsAre(1u, 4u));
  EXPECT_THAT(buffer.values, ElementsAre(1.0001e-4f, -2.0f));
  EXPECT_EQ(buffer.row_offsets, (std::vector<std::uint64_t>{0, 2}));
  EXPECT_EQ(buffer.initial_impulses, std::vector<float>{0.5f});
  EXPECT_EQ(buffer.ncols, 5u);

  // A row whose every entry is dropped does not exist.
  EXPECT_EQ(buffer.push(single_entry(2, 1e-5f), {}, 1.0f), std::pair(false, std::uint64_t{1}));
  EXPECT_EQ(buffer.row_count(), 1u);
  EXPECT_EQ(buffer.values.size(), 2u);
  EXPECT_EQ(buffer.params.size(), 1u);
}

// Under `EntryFloor::RowRelative` a row is still kept only when its largest entry
// exceeds 1e-4, and every entry above 1e-4 stays; of those at or below it, only the
// ones at or below 1e-6 of the row's largest magnitude are dropped (zero to the
// rounding of its sums).
TEST(ConstraintBuffer, ARowRelativeFloorDropsOnlyTheEntriesZeroToTheRowsRounding) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float above_row_floor = std::nextafter(1e-4f, 1.0f);
  struct Case {
    std::vector<JacobianEntry> row;
    std::vector<std::uint64_t> kept;  // columns; empty: no row
  };
  const std::vector<Case> cases = {
      // The absolute floor keeps only columns 1 and 4 of this one.
      {{{0, 1e-4f}, {1, 1.0001e-4f}, {3, -1e-4f}, {4, -2.0f}}, {0, 1, 3, 4}},
      // 1e-6 × 2 = 2e-6: at the floor dropped, above it kept.
      {{{0, 2.0f}, {1, 2e-6f}, {2, -2.1e-6f}, {3, 3e-7f}, {4, 0.0f}}, {0, 2}},
      // A row of large entries keeps every one above 1e-4 (1e-6 × 500 = 5e-4).
      {{{0, 500.0f}, {1, 2e-4f}, {2, 5e-5f}}, {0, 1}},
      {{{2, 1e-4f}, {3, -1e-4f}}, {}},  // no entry above 1e-4: no row
      {{{2, 1e-5f}}, {}},
      // The smallest row kept: its floor rounds to 1e-10, the island rows' threshold.
      {{{0, above_row_floor}, {1, 1.001e-10f}, {2, 1e-10f}}, {0, 1}},
      {{{0, nan}, {1, 0.5f}, {2, 4e-7f}}, {1}},
      {{{0, std::numeric_limits<float>::infinity()}, {1, 1.0f}, {2, 2e-4f}, {3, 5e-5f}}, {0, 1, 2}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EqualityBuffer buffer;
    buffer.reset(5);
    const auto [added, row] = buffer.push(cases[i].row, {}, 0.5f, EntryFloor::RowRelative);
    EXPECT_EQ(added, !cases[i].kept.empty()) << i;
    EXPECT_EQ(row, 0u) << i;
    EXPECT_THAT(buffer.col_indices, ElementsAreArray(cases[i].kept)) << i;
    EXPECT_EQ(buffer.row_count(), added ? 1u : 0u) << i;
    EXPECT_EQ(buffer.params.size(), buffer.row_count()) << i;
    for (std::size_t k = 0; k < buffer.values.size(); ++k) {
      const auto source = std::ranges::find(cases[i].row, buffer.col_indices[k], &JacobianEntry::column);
      EXPECT_EQ(std::bit_cast<std::uint32_t>(buffer.values[k]), std::bit_cast<std::uint32_t>(source->value)) << i;
      EXPECT_GT(std::fabs(buffer.values[k]), 1e-10f) << i;
    }
  }
}

// Rows given as a column array and a value array are the rows `push` makes of the
// same entries: the same entries kept, the same row indices, the same friction fault.
TEST(ConstraintBuffer, EntriesFromTwoArraysMakeThePushRows) {
  struct Row {
    std::vector<std::uint64_t> columns;
    std::vector<float> values;
    UnilateralForceParams params;
  };
  UnilateralForceParams friction;
  friction.kind = UnilateralForceParams::kFriction;
  friction.normal_jacobi_index = 0;
  UnilateralForceParams early_friction = friction;
  early_friction.normal_jacobi_index = 5;
  const std::vector<Row> rows = {
      {{0, 2, 3, 4}, {1e-4f, 1.0001e-4f, -1e-4f, -2.0f}, {}},
      {{1}, {1e-5f}, {}},  // every entry dropped: no row
      {{0, 3, 5}, {-1.0f, 1e-6f, 1.1e-6f}, {}},  // column 3 zero to the row's rounding
      {{}, {}, {}},
      {{1, 2, 4}, {-3.0f, std::numeric_limits<float>::quiet_NaN(), 0.5f}, friction},
      {{0, 1, 2, 3, 4, 5}, {1.0f, 0.0f, 2.0f, 0.0f, 3.0f, -4.0f}, {}},
      {{3}, {1.0f}, early_friction},  // names a later row: faults
  };
  // The fault of a push, or nothing.
  const auto fault_of = [](auto&& push) -> std::string {
    try {
      push();
    } catch (const tarven_utils::Fault& fault) {
      return fault.message();
    }
    return {};
  };
  // The columns kept under each floor, row after row.
  const std::vector<std::pair<EntryFloor, std::vector<std::uint64_t>>> floors = {
      {EntryFloor::Absolute, {2, 4, 0, 1, 4, 0, 2, 4, 5}},
      {EntryFloor::RowRelative, {0, 2, 3, 4, 0, 5, 1, 4, 0, 2, 4, 5}},
  };
  UnilateralBuffer by_arrays;
  for (const auto& [floor, kept] : floors) {
    UnilateralBuffer by_push;
    by_push.reset(6);
    by_arrays.reset(6);
    for (const Row& row : rows) {
      std::vector<JacobianEntry> entries;
      for (std::size_t k = 0; k < row.columns.size(); ++k) entries.push_back({row.columns[k], row.values[k]});
      const std::string pushed = fault_of([&] { by_push.push(entries, row.params, 0.5f, floor); });
      const std::string from_arrays =
          fault_of([&] { by_arrays.push_entries(row.columns, row.values, row.params, 0.5f, floor); });
      EXPECT_EQ(from_arrays, pushed);
      EXPECT_EQ(by_arrays.col_indices, by_push.col_indices);
      EXPECT_EQ(by_arrays.values, by_push.values);
      EXPECT_EQ(by_arrays.row_offsets, by_push.row_offsets);
      EXPECT_EQ(by_arrays.initial_impulses, by_push.initial_impulses);
    }
    EXPECT_EQ(by_arrays.row_count(), 4u);
    EXPECT_THAT(by_arrays.col_indices, ElementsAreArray(kept));
  }
  const std::vector<std::uint64_t> two_columns = {1, 2};
  const std::vector<float> one_value = {1.0f};
  EXPECT_EQ(fault_message([&] { by_arrays.push_entries(two_columns, one_value, {}, 0.0f); }), "1 values for 2 columns");
}

TEST(ConstraintBuffer, DenseSegmentsKeepTheirOffsetColumns) {
  EqualityBuffer buffer;
  buffer.reset(10);
  const std::vector<float> slice = {9.0f, 0.0f, 3.0f, 4.0f, 9.0f};
  EXPECT_TRUE(buffer.push(dense_segment(slice, 1, 4, 5), {}, 0.0f).first);
  EXPECT_THAT(buffer.col_indices, ElementsAre(7u, 8u));
  EXPECT_THAT(buffer.values, ElementsAre(3.0f, 4.0f));
}

TEST(ConstraintBuffer, FrictionRowsNameAnEarlierNormalRow) {
  UnilateralBuffer buffer;
  buffer.reset(2);
  UnilateralForceParams friction;
  friction.kind = UnilateralForceParams::kFriction;
  friction.normal_jacobi_index = 0;
  EXPECT_EQ(fault_message([&] { buffer.push(single_entry(0, 1.0f), friction, 0.0f); }),
            "assertion failed: friction.normal_jacobi_index < constraint_index");
  EXPECT_EQ(buffer.row_count(), 0u);
  EXPECT_TRUE(buffer.values.empty());
  EXPECT_TRUE(buffer.push(single_entry(0, 1.0f), {}, 0.0f).first);
  EXPECT_TRUE(buffer.push(single_entry(1, 1.0f), friction, 0.0f).first);
  friction.normal_jacobi_index = 2;
  EXPECT_EQ(fault_message([&] { buffer.push(single_entry(1, 1.0f), friction, 0.0f); }),
            "assertion failed: friction.normal_jacobi_index < constraint_index");
}

TEST(RangedForce, RowParametersOfEachModel) {
  constexpr float h = 0.01f, e = -0.02f, v = 0.5f;
  struct Case {
    ConstraintForceModel model;
    bool clamp;
    float bounciness, diag_scale, compliance, bias;
  };
  const float clamped = 0.5f * h * 1e5f - 2.0f / h;  // 300 > c = 1
  for (const Case& c : std::vector<Case>{
           {ConstraintForceModel::hard(0.4f, 0.2f), true, 0.4f, 1.0f, 0.0f, e * 0.2f / h},
           {ConstraintForceModel::force_spring(100.0f, 5.0f), true, 0.0f, 1.0f, 1.0f / (5.0f * h), e * 100.0f / 5.0f},
           {ConstraintForceModel::acceleration_spring(100.0f, 5.0f), true, 0.0f, 1.0f + 1.0f / (5.0f * h), 0.0f,
            e * 100.0f / 5.0f},
           {ConstraintForceModel::acceleration_spring(1e5f, 1.0f), true, 0.0f, 1.0f + 1.0f / (clamped * h), 0.0f,
            e * 1e5f / clamped},
           {ConstraintForceModel::acceleration_spring(1e5f, 1.0f), false, 0.0f, 1.0f + 1.0f / h, 0.0f, e * 1e5f},
           // A flat curve at 0 is the acceleration spring.
           {ConstraintForceModel::impedance(100.0f, 5.0f, 0.0f, 0.0f, 0.5f, 0.5f, 2.0f), true, 0.0f,
            1.0f + 1.0f / (5.0f * h), 0.0f, e * 100.0f / 5.0f},
       }) {
    const auto params = ranged_force(c.model, {0.0f, kInf}, c.clamp, e, v, h);
    EXPECT_EQ(params.kind, 0u);
    EXPECT_EQ(params.lower, 0.0f);
    EXPECT_EQ(params.upper, kInf);
    EXPECT_FLOAT_EQ(params.bounciness, c.bounciness);
    EXPECT_FLOAT_EQ(params.diag_scale, c.diag_scale);
    EXPECT_FLOAT_EQ(params.compliance, c.compliance);
    EXPECT_FLOAT_EQ(params.bias, c.bias);
  }
}

/// diag_scale = 1 + (1 − d)/D and bias = (e h k r² − v d)/D, r = d/dmax, D = d + h c r.
void expect_impedance(const UnilateralForceParams& params, float d, float dmax, float k, float c, float e, float v,
                      float h) {
  const float r = d / dmax;
  const float big_d = d + h * c * r;
  EXPECT_FLOAT_EQ(params.diag_scale, 1.0f + (1.0f - d) / big_d);
  EXPECT_FLOAT_EQ(params.bias, (e * h * k * r * r - v * d) / big_d);
  EXPECT_EQ(params.compliance, 0.0f);
}

TEST(RangedForce, ImpedanceFollowsItsCurve) {
  constexpr float h = 0.01f, k = 100.0f, c = 20.0f, v = 0.3f;
  // dmax = d0 = 0.5, width 0.02: the curve is flat but not at 0, d = 0.5.
  expect_impedance(ranged_force(ConstraintForceModel::impedance(k, c, 0.5f, 0.5f, 0.02f, 0.5f, 2.0f), {0, kInf}, false,
                                -0.01f, v, h),
                   0.5f, 0.5f, k, c, -0.01f, v, h);
  const auto curve = ConstraintForceModel::impedance(k, c, 0.9f, 0.95f, 0.1f, 0.5f, 2.0f);
  // |e| ≥ width: d = dmax; e = 0: d = d0.
  expect_impedance(ranged_force(curve, {0, kInf}, false, -0.2f, v, h), 0.95f, 0.95f, k, c, -0.2f, v, h);
  expect_impedance(ranged_force(curve, {0, kInf}, false, 0.0f, v, h), 0.9f, 0.95f, k, c, 0.0f, v, h);
  // x = 0.25 below middle: y = x² / middle = 0.125; x = 0.75: y = 1 − 0.25² / 0.5 = 0.875.
  expect_impedance(ranged_force(curve, {0, kInf}, false, 0.025f, v, h), 0.9f + 0.125f * 0.05f, 0.95f, k, c, 0.025f, v,
                   h);
  expect_impedance(ranged_force(curve, {0, kInf}, false, -0.075f, v, h), 0.9f + 0.875f * 0.05f, 0.95f, k, c, -0.075f, v,
                   h);
  // Power 3: y = x³ / middle² = 0.0625 at x = 0.25, 1 − 0.25³ / 0.5² = 0.9375 at x = 0.75.
  const auto cubic = ConstraintForceModel::impedance(k, c, 0.9f, 0.95f, 0.1f, 0.5f, 3.0f);
  expect_impedance(ranged_force(cubic, {0, kInf}, false, 0.025f, v, h), 0.9f + 0.0625f * 0.05f, 0.95f, k, c, 0.025f, v,
                   h);
  expect_impedance(ranged_force(cubic, {0, kInf}, false, -0.075f, v, h), 0.9f + 0.9375f * 0.05f, 0.95f, k, c, -0.075f,
                   v, h);
  EXPECT_EQ(fault_message([&] {
              ranged_force(ConstraintForceModel::impedance(k, c, 0.9f, 0.95f, 0.1f, 0.5f, 0.5f), {0, kInf}, false,
                           0.05f, v, h);
            }),
            "assertion failed: self.power >= 1.0");
}

/// A double pendulum (links 1, 2) and a hinge hanging from the world (link 3),
/// with made-up world axes: DOF k has angular (k + 1, −k, 0.5) and linear (0.2 k, 1, −k).
struct JacobianScene {
  JacobianScene() : scene(make_scene()) {
    for (std::uint64_t k = 0; k < 3; ++k) {
      const float f = static_cast<float>(k);
      axes.axes.insert(axes.axes.end(), {f + 1.0f, -f, 0.5f, 0.2f * f, 1.0f, -f});
    }
  }

  static tarvensim_core::model::scene::LowPhyScene make_scene() {
    LinkDesc second = pendulum_link(1);
    second.joint_frame = low_scene_fixtures::offset_frame({1, 0, 0});
    return hinge_scene(pendulum_link(), second, pendulum_link()).scene;
  }

  tarvensim_core::utils::LinkTraversalPath path(std::uint64_t link) const {
    tarvensim_core::utils::LinkTraversalPath p;
    p.rebuild_from(scene.links, link, false);
    return p;
  }

  Eigen::Vector3f angular(std::uint64_t dof) const { return axes.axis(dof).angular(); }
  Eigen::Vector3f linear(std::uint64_t dof) const { return axes.axis(dof).linear(); }

  tarvensim_core::model::scene::LowPhyScene scene;
  tarvensim_core::pipeline::forward::DofWorldAxes axes;
};

TEST(Jacobian, LinearRowIsTheRelativePointVelocityAlongTheDirection) {
  const JacobianScene js;
  const auto path_a = js.path(2);
  const auto path_b = js.path(3);
  const Eigen::Vector3f p(0.3f, -1.0f, 2.0f), q(1.5f, 0.5f, -0.5f), n(0.0f, 0.6f, 0.8f);
  const LinkPairLinearConstraintJacobi jacobi{js.scene, path_a, path_b, js.axes, p, q, n};
  std::vector<float> row(3, 0.0f);
  jacobi.write_to_slice(row);
  // −n · (linear + angular × p) on chain a (DOFs 0, 1), n · (linear + angular × q) on chain b (DOF 2).
  for (std::uint64_t dof : {0, 1}) {
    EXPECT_NEAR(row[dof], -n.dot(js.linear(dof) + js.angular(dof).cross(p)), 1e-5f) << dof;
  }
  EXPECT_NEAR(row[2], n.dot(js.linear(2) + js.angular(2).cross(q)), 1e-5f);

  std::vector<float> too_short(2, 0.0f);
  EXPECT_EQ(fault_message([&] { jacobi.write_to_slice(too_short); }), "degree of freedom 2 out of range (2)");
}

TEST(Jacobian, ListedChainDofsWriteTheSameRowAsThePaths) {
  const JacobianScene js;
  const Eigen::Vector3f p(0.3f, -1.0f, 2.0f), q(1.5f, 0.5f, -0.5f), n(0.0f, 0.6f, 0.8f);
  // Chains 2 → 1 and 1 share DOF 0; chains 2 and 3 share none.
  for (const auto& [a, b] : {std::pair<std::uint64_t, std::uint64_t>{2, 1}, {2, 3}}) {
    const auto path_a = js.path(a);
    const auto path_b = js.path(b);
    std::vector<std::uint64_t> dofs_a, dofs_b;
    append_path_dofs(js.scene, path_a, dofs_a);
    append_path_dofs(js.scene, path_b, dofs_b);
    EXPECT_EQ(dofs_a, (std::vector<std::uint64_t>{0, 1})) << a;
    const LinkPairLinearConstraintJacobi jacobi{js.scene, path_a, path_b, js.axes, p, q, n};
    std::vector<float> walked(3, 0.0f), listed(3, 0.0f);
    jacobi.write_to_slice(walked);
    add_chain_row(listed, js.axes, dofs_a, LinkPairLinearConstraintJacobi::side_a(n, p));
    add_chain_row(listed, js.axes, dofs_b, LinkPairLinearConstraintJacobi::side_b(n, q));
    EXPECT_EQ(listed, walked) << a << " " << b;
  }
  const auto path_3 = js.path(3);
  std::vector<std::uint64_t> dofs_3;
  append_path_dofs(js.scene, path_3, dofs_3);
  EXPECT_EQ(dofs_3, (std::vector<std::uint64_t>{2}));
  std::vector<float> too_short(2, 0.0f);
  const auto side = LinkPairLinearConstraintJacobi::side_a(n, p);
  EXPECT_EQ(fault_message([&] { add_chain_row(too_short, js.axes, dofs_3, side); }),
            "degree of freedom 2 out of range (2)");
}

// The packet form gives every value the bits of axis_dot: lists of 0 … 11 DOFs (one
// short of a packet, whole packets, a last packet overlapping the one before), in
// any order and with repeats, over axes with signed zeros, infinities and widely
// spread magnitudes, and nothing is written past the list.
TEST(Jacobian, AxisDotsHaveTheBitsOfAxisDot) {
  constexpr std::size_t kDofs = 12;
  std::vector<float> axes(6 * kDofs);
  for (std::size_t k = 0; k < axes.size(); ++k) {
    axes[k] = std::sin(static_cast<float>(k) * 1.7f + 0.3f) * std::pow(10.0f, static_cast<float>(k % 9) - 4.0f);
  }
  axes[6 * 3 + 1] = -0.0f;
  axes[6 * 5 + 4] = kInf;
  axes[6 * 7 + 0] = -kInf;
  axes[6 * 8 + 5] = 0.0f;
  Eigen::Matrix<float, 6, 1> c;
  c << 0.75f, -3.5e-3f, 2.0e4f, -0.0f, 1.25f, -6.0e-2f;
  const float sentinel = 123.0f;
  for (std::size_t n = 0; n < kDofs; ++n) {
    std::vector<std::uint64_t> dofs;
    for (std::size_t i = 0; i < n; ++i) dofs.push_back((7 * i + 3 * n) % kDofs);
    std::vector<float> values(n + 4, sentinel);
    tarvensim_core::pipeline::constraints::jacobian::axis_dots(axes, dofs, c, values.data());
    for (std::size_t i = 0; i < n; ++i) {
      const float expected = tarvensim_core::pipeline::constraints::jacobian::axis_dot(axes, dofs[i], c);
      EXPECT_EQ(std::bit_cast<std::uint32_t>(values[i]), std::bit_cast<std::uint32_t>(expected)) << n << " " << i;
    }
    for (std::size_t i = n; i < values.size(); ++i) EXPECT_EQ(values[i], sentinel) << n << " " << i;
  }
}

TEST(Jacobian, RotationRowCancelsOnTheCommonAncestors) {
  const JacobianScene js;
  const Eigen::Vector3f d(0.0f, 1.0f, 0.0f);
  const Eigen::Quaternionf identity = Eigen::Quaternionf::Identity();
  const Eigen::Quaternionf turned(Eigen::AngleAxisf(0.4f, Eigen::Vector3f(1, 0, 1).normalized()));
  // Links 2 and 1 of one chain: DOF 0 is on both paths.
  std::vector<float> row(3, 0.0f);
  const auto path_2 = js.path(2);
  const auto path_1 = js.path(1);
  LinkRotConstraintJacobi{js.scene, path_2, path_1, js.axes, turned, turned, d, 2.0f}.write_to_slice(row);
  EXPECT_NEAR(row[0], 0.0f, 1e-6f);
  EXPECT_NE(row[1], 0.0f);
  EXPECT_EQ(row[2], 0.0f);

  // Identity quaternions: s · d · ω / 2 on chain a, its negative on chain b.
  std::vector<float> plain(3, 0.0f);
  const auto path_3 = js.path(3);
  LinkRotConstraintJacobi{js.scene, path_1, path_3, js.axes, identity, identity, d, 2.0f}.write_to_slice(plain);
  EXPECT_FLOAT_EQ(plain[0], d.dot(js.angular(0)));
  EXPECT_EQ(plain[1], 0.0f);
  EXPECT_FLOAT_EQ(plain[2], -d.dot(js.angular(2)));
}

}  // namespace
