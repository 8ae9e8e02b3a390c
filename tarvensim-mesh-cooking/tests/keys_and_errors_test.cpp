/*
 * Checks the keys that decide when two mesh usages count as the same, and the exact texts of the
 * cooking errors. A scale key is made first and can fail on non-finite input; a usage key then
 * combines it with the mesh name and the SDF flag. The message tests build each error directly,
 * without running the pipeline.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "tarvensim_mesh_cooking/pipeline/error.hpp"
#include "tarvensim_mesh_cooking/pipeline/key.hpp"
#include "tarvensim_mesh_cooking/pipeline/request.hpp"

namespace tarvensim_mesh_cooking::pipeline {
namespace {

using key::MeshScaleKey;
using Kind = MeshScaleKey::Kind;

constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(MeshScaleKey, UnitScaledAndSignedZero) {
  struct Case {
    std::optional<Eigen::Vector3f> scale;
    Kind kind;
  };
  // One component different from 1 is enough to count as scaled. Mirroring (-1) and flattening (0)
  // are accepted, since only non-finite values are refused.
  const Case cases[] = {
      {std::nullopt, Kind::Unit},
      {Eigen::Vector3f(1, 1, 1), Kind::Unit},
      {Eigen::Vector3f(1, 1, 2), Kind::Scaled},
      {Eigen::Vector3f(-1, 1, 1), Kind::Scaled},
      {Eigen::Vector3f(0, 2, 2), Kind::Scaled},
  };
  for (const Case& c : cases) {
    const auto made = key::mesh_scale_key(c.scale);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->kind, c.kind);
  }
  // Unwraps without a check, so it may only be given finite scales.
  auto key_of = [](const std::optional<Eigen::Vector3f>& scale) { return *key::mesh_scale_key(scale); };
  // The two zeros differ in their bits but must give one key, or equal geoms would be cooked
  // twice.
  EXPECT_EQ(key_of(Eigen::Vector3f(-0.0f, 2, 2)), key_of(Eigen::Vector3f(0.0f, 2, 2)));
  EXPECT_NE(key_of(Eigen::Vector3f(2, 2, 2)), key_of(Eigen::Vector3f(2, 2, 3)));
  EXPECT_EQ(key_of(std::nullopt), key_of(Eigen::Vector3f(1, 1, 1)));
  for (const Eigen::Vector3f& bad : {Eigen::Vector3f(kInf, 1, 1), Eigen::Vector3f(1, std::nanf(""), 1),
                                     Eigen::Vector3f(1, 1, -kInf)}) {
    const auto made = key::mesh_scale_key(bad);
    ASSERT_FALSE(made);
    // NaN never equals itself, so comparing the vectors would fail for the NaN case. Counting NaN
    // and infinite components still shows that the error carries the rejected scale.
    EXPECT_EQ(made.error().scale.array().isNaN().count(), bad.array().isNaN().count());
    EXPECT_EQ(made.error().scale.array().isInf().count(), bad.array().isInf().count());
  }
}

TEST(MeshUsageKey, EqualKeysShareAUsage) {
  // Built from -0 here and from +0 in the next key, so their equality depends on the normalised
  // scale.
  const key::MeshUsageKey a{*key::mesh_scale_key(Eigen::Vector3f(-0.0f, 1, 2)), "bunny", false};
  const key::MeshUsageKey b{*key::mesh_scale_key(Eigen::Vector3f(0.0f, 1, 2)), "bunny", false};
  EXPECT_EQ(a, b);
  // Reuses the scale of the first key, so that a single field differs in each of these two
  // comparisons.
  EXPECT_NE(a, (key::MeshUsageKey{a.scale, "bunny", true}));
  EXPECT_NE(a, (key::MeshUsageKey{a.scale, "cube", false}));
}

TEST(MeshCookingError, Messages) {
  using error::MeshCookingError;
  using error::MeshCollisionCookPolicy;
  using error::ShapeType;
  // Names are quoted and escaped, so a"b is printed as a\"b and a line break as \n, while the
  // reason after the colon is appended as it is. Scale components print 1 as 1.0 and keep NaN and
  // the sign of an infinity visible.
  const std::pair<MeshCookingError, std::string> cases[] = {
      {error::SourceNotRegistered{"a\"b"}, R"(mesh source "a\"b" was not registered in MeshCookingBuilder)"},
      {error::ConflictingSourceConfig{"m"}, R"(mesh source "m" was registered with conflicting cooking config)"},
      {error::CanonicalizeFailed{"file.obj", "part#1", "boom"},
       R"(failed to canonicalize mesh source "file.obj" submesh "part#1": boom)"},
      {error::InvalidCookedConvexHulls{7, "bad"}, "invalid cooked convex hulls for mesh id 7: bad"},
      {request::invalid_mesh_scale_error("a", Eigen::Vector3f(kInf, 1, 1)),
       R"(mesh source "a" uses non-finite mesh scale [[inf, 1.0, 1.0]])"},
      {request::invalid_mesh_scale_error("a", Eigen::Vector3f(0.5f, std::nanf(""), -kInf)),
       R"(mesh source "a" uses non-finite mesh scale [[0.5, NaN, -inf]])"},
      {error::IncompatibleDefaultPolicy{ShapeType::Mesh, "m", MeshCollisionCookPolicy::Sdf},
       R"(mesh geom Mesh references mesh source "m" whose default collision cooking policy Sdf does not provide )"
       "a compatible convex path"},
      {error::SingleConvexFallbackFailed{"m\n", "why"},
       R"(failed to build single convex fallback for cooked mesh "m\n": why)"},
      {error::SdfOctreeFailed{"m", "why"}, R"(failed to cook SDF octree for mesh "m": why)"},
  };
  for (const auto& [failure, text] : cases) EXPECT_EQ(failure.message(), text);
}

}  // namespace
}  // namespace tarvensim_mesh_cooking::pipeline
