// Push routes every pair of shape kinds into its batch (exchanged when the pair
// arrives in the reverse of the batch's order), to a plug-in, or nowhere.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tarven_testing/fault_message.hpp"
#include "narrow_phase_fixtures.hpp"
#include "phys_collision/collision_tasks/batches.hpp"
#include "phys_collision/collision_tasks/routing.hpp"
#include "recording_plugin.hpp"

namespace {

using namespace phys_collision::shapes::shape;
using phys_collision::collision_tasks::batches::BatchKind;
using phys_collision::collision_tasks::batches::Batches;
using phys_collision::collision_tasks::batches::SdfPairShape;
using namespace narrow_phase_fixtures;

// The id under which the routing test registers its recording plug-in and which sample puts in
// every HeightField. The two must agree, as push looks the plug-in up by this id; with none
// registered it faults with "plugin not found".
constexpr std::uint64_t HEIGHT_FIELD_PLUGIN = 0xa92af226;

/// One shape of every kind, with parameters that tell them apart.
Shape sample(ShapeKind kind) {
  // No default case, and each listed kind returns from its own case. The return after the switch
  // only serves a value that is none of these enumerators, so that control never runs off the end.
  switch (kind) {
    case ShapeKind::Cuboid: return Cuboid{Eigen::Vector3f(1.0f, 2.0f, 3.0f)};
    case ShapeKind::Sphere: return Sphere{0.5f};
    case ShapeKind::Capsule: return Capsule{0.7f, 0.2f};
    case ShapeKind::Cylinder: return Cylinder{0.9f, 0.3f};
    case ShapeKind::ConvexHull: return ConvexHull{7};
    case ShapeKind::Sdf: return Sdf{9};
    case ShapeKind::InfinitePlane: return InfinitePlane{};
    case ShapeKind::Ellipsoid: return Ellipsoid{Eigen::Vector3f(0.4f, 0.5f, 0.6f)};
    // The 11 is the shape id that the plug-in branch of the test expects back in
    // PluginCall::plugin_shape.
    case ShapeKind::HeightField: return HeightField{HEIGHT_FIELD_PLUGIN, 11};
  }
  return InfinitePlane{};
}

// The describe overloads turn a shape into text, so that a Shape can be compared with whatever
// type a batch item stores: the bare shape or a variant. The leading kind name keeps shapes of
// different kinds apart even when their numbers agree.
std::string describe(const Cuboid& s) { return fmt::format("Cuboid {}", fmt::join(s.half_extents, " ")); }
std::string describe(const Sphere& s) { return fmt::format("Sphere {}", s.radius); }
std::string describe(const Capsule& s) { return fmt::format("Capsule {} {}", s.half_height, s.radius); }
std::string describe(const Cylinder& s) { return fmt::format("Cylinder {} {}", s.half_height, s.radius); }
std::string describe(const ConvexHull& s) { return fmt::format("ConvexHull {}", s.shape_id); }
std::string describe(const Sdf& s) { return fmt::format("Sdf {}", s.shape_id); }
std::string describe(const InfinitePlane&) { return "InfinitePlane"; }
std::string describe(const Ellipsoid& s) { return fmt::format("Ellipsoid {}", fmt::join(s.semi_axes, " ")); }
std::string describe(const HeightField& s) { return fmt::format("HeightField {} {}", s.plugin_id, s.shape_id); }
std::string describe(const phys_collision::shapes::triangle::Triangle&) { return "Triangle"; }
// Must stay below the overloads for the payload types: they lie outside the shapes' own namespace,
// so the lambda finds only those declared before it. A payload without its own overload would
// convert back to Shape and recurse without end.
std::string describe(const Shape& s) {
  return std::visit([](const auto& payload) { return describe(payload); }, s.payload);
}
std::string describe(const SdfPairShape& s) {
  return std::visit([](const auto& payload) { return describe(payload); }, s);
}

/// The batches push fills, each with the kinds of its A and B sides.
struct BatchedKinds {
  BatchKind batch;
  // Side A of the batch. The order of a and b carries meaning, since a pair arriving as (b, a) is
  // expected to be flipped.
  ShapeKind a;
  ShapeKind b;
};

// Seven kinds are neither SDF nor height field, which gives 7 * 8 / 2 = 28 unordered pairs;
// without plane against plane 27 remain, one row each. A missing row would not stop the test:
// expected_route would fall through and expect a drop.
constexpr std::array<BatchedKinds, 27> CONVEX_BATCHES{{
    {BatchKind::SphereSphere, ShapeKind::Sphere, ShapeKind::Sphere},
    {BatchKind::SphereCuboid, ShapeKind::Sphere, ShapeKind::Cuboid},
    {BatchKind::SphereCapsule, ShapeKind::Sphere, ShapeKind::Capsule},
    {BatchKind::SphereInfinitePlane, ShapeKind::Sphere, ShapeKind::InfinitePlane},
    {BatchKind::SphereCylinder, ShapeKind::Sphere, ShapeKind::Cylinder},
    {BatchKind::CapsuleCuboid, ShapeKind::Capsule, ShapeKind::Cuboid},
    {BatchKind::CapsuleCylinder, ShapeKind::Capsule, ShapeKind::Cylinder},
    {BatchKind::CuboidCylinder, ShapeKind::Cuboid, ShapeKind::Cylinder},
    {BatchKind::CapsuleInfinitePlane, ShapeKind::Capsule, ShapeKind::InfinitePlane},
    {BatchKind::CuboidInfinitePlane, ShapeKind::Cuboid, ShapeKind::InfinitePlane},
    {BatchKind::CylinderInfinitePlane, ShapeKind::Cylinder, ShapeKind::InfinitePlane},
    {BatchKind::ConvexHullInfinitePlane, ShapeKind::ConvexHull, ShapeKind::InfinitePlane},
    {BatchKind::CylinderConvexHull, ShapeKind::Cylinder, ShapeKind::ConvexHull},
    {BatchKind::CuboidCuboid, ShapeKind::Cuboid, ShapeKind::Cuboid},
    {BatchKind::CapsuleCapsule, ShapeKind::Capsule, ShapeKind::Capsule},
    {BatchKind::CylinderCylinder, ShapeKind::Cylinder, ShapeKind::Cylinder},
    {BatchKind::ConvexHullConvexHull, ShapeKind::ConvexHull, ShapeKind::ConvexHull},
    {BatchKind::CapsuleConvexHull, ShapeKind::Capsule, ShapeKind::ConvexHull},
    {BatchKind::SphereConvexHull, ShapeKind::Sphere, ShapeKind::ConvexHull},
    {BatchKind::CuboidConvexHull, ShapeKind::Cuboid, ShapeKind::ConvexHull},
    {BatchKind::SphereEllipsoid, ShapeKind::Sphere, ShapeKind::Ellipsoid},
    {BatchKind::EllipsoidEllipsoid, ShapeKind::Ellipsoid, ShapeKind::Ellipsoid},
    {BatchKind::EllipsoidCapsule, ShapeKind::Ellipsoid, ShapeKind::Capsule},
    {BatchKind::EllipsoidCuboid, ShapeKind::Ellipsoid, ShapeKind::Cuboid},
    {BatchKind::EllipsoidCylinder, ShapeKind::Ellipsoid, ShapeKind::Cylinder},
    {BatchKind::EllipsoidConvexHull, ShapeKind::Ellipsoid, ShapeKind::ConvexHull},
    {BatchKind::EllipsoidInfinitePlane, ShapeKind::Ellipsoid, ShapeKind::InfinitePlane},
}};

// PluginA and PluginB name the side whose height field picks the plug-in.
enum class Outcome { Batch, PluginA, PluginB, Drop };

// The defaults describe a dropped pair, so expected_route can return {} for it. For the plug-in
// outcomes batch and flipped keep their defaults and are not read.
struct Expected {
  Outcome outcome = Outcome::Drop;
  BatchKind batch = BatchKind::SphereSphere;
  bool flipped = false;
};

// Sdf counts as its own partner, so that a pair of two SDF shapes passes the same check as an SDF
// with a primitive.
bool sdf_partner(ShapeKind k) {
  return k == ShapeKind::Sdf || k == ShapeKind::Sphere || k == ShapeKind::Cuboid || k == ShapeKind::Capsule ||
         k == ShapeKind::Cylinder;
}

/// The routing rules in words: SDF shapes pair only with SDF shapes and the four
/// simple primitives, always on side A; a height field goes to its plug-in (B's
/// when both are); two planes are dropped; everything else enters the batch of its
/// kind pair, exchanged when it arrives in the other order.
Expected expected_route(ShapeKind a, ShapeKind b) {
  // Tested before the height fields, so an SDF against a height field is dropped and never reaches
  // the plug-in.
  if (a == ShapeKind::Sdf || b == ShapeKind::Sdf) {
    const ShapeKind other = a == ShapeKind::Sdf ? b : a;
    if (!sdf_partner(other)) return {};
    // Flipped only when A is not the SDF: (Sphere, Sdf) is exchanged, while (Sdf, Sphere) and
    // (Sdf, Sdf) stay as they are.
    return {Outcome::Batch, BatchKind::Sdf, a != ShapeKind::Sdf};
  }
  // B is asked before A, which is what gives two height fields to B's plug-in.
  if (b == ShapeKind::HeightField) return {Outcome::PluginB};
  if (a == ShapeKind::HeightField) return {Outcome::PluginA};
  for (const BatchedKinds& batched : CONVEX_BATCHES) {
    // The straight order is tried first, so a pair of equal kinds is never marked as flipped.
    // (Capsule, Sphere) fails here on the SphereCapsule row and matches the reversed test below.
    if (batched.a == a && batched.b == b) return {Outcome::Batch, batched.batch, false};
    if (batched.a == b && batched.b == a) return {Outcome::Batch, batched.batch, true};
  }
  return {};  // two infinite planes
}

constexpr std::array<ShapeKind, 9> KINDS{ShapeKind::Cuboid,     ShapeKind::Sphere, ShapeKind::Capsule,
                                         ShapeKind::Cylinder,   ShapeKind::ConvexHull, ShapeKind::Sdf,
                                         ShapeKind::InfinitePlane, ShapeKind::Ellipsoid, ShapeKind::HeightField};

class Routing : public testing::TestWithParam<std::pair<ShapeKind, ShapeKind>> {};

TEST_P(Routing, SendsThePairWhereItsKindsBelong) {
  const auto [kind_a, kind_b] = GetParam();
  const Expected expected = expected_route(kind_a, kind_b);

  Batches batches;
  // The log is shared because batches takes ownership of the plug-in, while the test still has to
  // read the calls after push.
  auto log = std::make_shared<RecordingPlugin::Log>();
  batches.plugins.emplace(HEIGHT_FIELD_PLUGIN, std::make_unique<RecordingPlugin>(log));

  const Shape a = sample(kind_a);
  const Shape b = sample(kind_b);
  // The poses differ in every part, so a missed exchange shows. B - A is (1, 2, 4) and A - B is
  // (-1, -2, -4); these values are exact in float, which allows the exact comparisons below.
  const Pose pose_a{Eigen::Vector3f(1.0f, 2.0f, 3.0f), Eigen::Quaternionf(0.5f, 0.5f, 0.5f, 0.5f)};
  const Pose pose_b{Eigen::Vector3f(2.0f, 4.0f, 7.0f), Eigen::Quaternionf(0.0f, 1.0f, 0.0f, 0.0f)};
  push(batches, 42, a, pose_a, b, pose_b, 0.25f);

  switch (expected.outcome) {
    case Outcome::Drop:
      EXPECT_EQ(batches.shape_batches.total_len(), 0u);
      // A dropped pair must not take a reduction slot either, since no batch item would ever refer
      // to it.
      EXPECT_EQ(batches.reduction.slot_count(), 0u);
      EXPECT_TRUE(log->generated.empty());
      break;
    case Outcome::PluginA:
    case Outcome::PluginB: {
      const bool plugin_on_a = expected.outcome == Outcome::PluginA;
      EXPECT_EQ(batches.shape_batches.total_len(), 0u);
      EXPECT_EQ(batches.reduction.slot_count(), 0u);
      // Asserted rather than expected, because the next line reads element 0.
      ASSERT_EQ(log->generated.size(), 1u);
      const PluginCall& call = log->generated[0];
      // For two height fields the outcome is PluginB, so the other kind is A's, again HeightField.
      EXPECT_EQ(call.other_kind, plugin_on_a ? kind_b : kind_a);
      EXPECT_EQ(call.plugin_shape, 11u);
      EXPECT_EQ(call.pair_id, 42u);
      EXPECT_EQ(call.margin, 0.25f);
      // The call counts as flipped when the height field is on side A.
      EXPECT_EQ(call.flipped, plugin_on_a);
      break;
    }
    case Outcome::Batch: {
      EXPECT_TRUE(log->generated.empty());
      // Together with the length check below, this proves that the pair is in the expected batch
      // and in no other.
      EXPECT_EQ(batches.shape_batches.total_len(), 1u);
      ASSERT_EQ(batches.shape_batches.len(expected.batch), 1u);
      // A generic lambda, since the item type differs from batch to batch. The names first and
      // second stand for the pair in the batch's order, after any exchange.
      batches.shape_batches.visit(expected.batch, [&](const auto& batch, auto) {
        const auto& item = batch[0];
        const Shape& first = expected.flipped ? b : a;
        const Shape& second = expected.flipped ? a : b;
        const Pose& pose_first = expected.flipped ? pose_b : pose_a;
        const Pose& pose_second = expected.flipped ? pose_a : pose_b;
        EXPECT_EQ(describe(item.shape_a), describe(first));
        EXPECT_EQ(describe(item.shape_b), describe(second));
        EXPECT_EQ(item.orientation_a.coeffs(), pose_first.orientation.coeffs());
        EXPECT_EQ(item.orientation_b.coeffs(), pose_second.orientation.coeffs());
        // The offset runs from the batch's side A to its side B, so an exchanged pair needs it
        // negated as well as its shapes and orientations swapped.
        EXPECT_EQ(item.offset_b, pose_second.position - pose_first.position);
        EXPECT_EQ(item.margin, 0.25f);
        EXPECT_EQ(item.flipped, expected.flipped);
        // The item's handle has to lead to the reduction slot that carries the id given to push.
        EXPECT_EQ(batches.reduction.slot(item.handle).pair_id, 42u);
      });
      break;
    }
  }
}

// All 9 * 9 = 81 ordered pairs, so every mixed pair of kinds is tested in both orders.
std::vector<std::pair<ShapeKind, ShapeKind>> all_kind_pairs() {
  std::vector<std::pair<ShapeKind, ShapeKind>> pairs;
  for (ShapeKind a : KINDS) {
    for (ShapeKind b : KINDS) pairs.emplace_back(a, b);
  }
  return pairs;
}

std::string kind_name(ShapeKind kind) {
  // Indexed by the enumerator's value, so the names must stand in the order in which ShapeKind
  // declares its kinds. They become part of test names and must therefore be distinct and free of
  // spaces.
  constexpr std::array<const char*, 9> NAMES{"Cuboid", "Sphere",        "Capsule",   "Cylinder",   "ConvexHull",
                                             "Sdf",    "InfinitePlane", "Ellipsoid", "HeightField"};
  return NAMES[static_cast<std::size_t>(kind)];
}

INSTANTIATE_TEST_SUITE_P(AllKindPairs, Routing, testing::ValuesIn(all_kind_pairs()), [](const auto& info) {
  return kind_name(info.param.first) + "_" + kind_name(info.param.second);
});

// The plug-in map is left empty here, so the lookup for the height field fails. The counts
// afterwards show that push left neither a batch item nor a reduction slot behind.
TEST(RoutingFailures, HeightFieldWithoutItsPluginFaultsAndChangesNothing) {
  Batches batches;
  const Shape field = sample(ShapeKind::HeightField);
  const Shape sphere = sample(ShapeKind::Sphere);
  EXPECT_EQ(fault_message([&] { push(batches, 1, sphere, {}, field, {}, 0.0f); }), "plugin not found");
  EXPECT_EQ(batches.shape_batches.total_len(), 0u);
  EXPECT_EQ(batches.reduction.slot_count(), 0u);
}

}  // namespace
