/*
 * Checks how the collidable mesh geoms of a scene are turned into a list of cooking requests
 * without repeated work. Each test registers mesh sources, places geoms in a hierarchy and runs
 * the collector, which returns the requests and a map from each mesh usage to the indices of its
 * requests. Geoms that need the same submesh, effective scale and policy share a request even when
 * their usages differ. Further tests cover the order of the scene walk, the error messages and the
 * way source and geom scales combine.
 */
#include "tarvensim_mesh_cooking/pipeline/request.hpp"

#include <limits>

#include <gtest/gtest.h>

namespace tarvensim_mesh_cooking::pipeline::request {
namespace {

using key::MeshRegistration;
using velkora_scene_descriptor::multibody::geom::ShapeType;
using Policy = MeshCollisionCookPolicy;
using Registrations = std::map<std::string, MeshRegistration>;
using Scale = std::optional<Eigen::Vector3f>;

// The collision mask keeps its default, with which the geom counts as collidable. An absent mesh
// name is allowed here so that the missing-path error can be provoked.
Geometry geom(ShapeType shape, std::optional<std::string> mesh, Scale scale = std::nullopt) {
  Geometry g;
  g.shape = shape;
  g.mesh = std::move(mesh);
  g.mesh_scale = scale;
  return g;
}

// Only the scale of the source transform is set; it is the part that these tests combine with the
// scale of the geom.
MeshRegistration source(std::vector<std::uint64_t> ids, Policy policy = Policy::Default, Scale scale = std::nullopt) {
  key::MeshSourceInfo info;
  info.submesh_ids = std::move(ids);
  info.transform.scale = scale;
  return {info, policy};
}

// Puts the geoms directly under the world, outside any body, where the walk visits them first.
Hierarchy world_geoms(std::vector<Geometry> geoms) {
  Hierarchy h;
  h.geoms = std::move(geoms);
  return h;
}

// Builds the expected map key from the geom's own scale. The key is unwrapped unchecked, so the
// scale must be finite.
key::MeshUsageKey usage(const std::string& mesh, Scale scale = std::nullopt, bool is_sdf = false) {
  return {*key::mesh_scale_key(scale), mesh, is_sdf};
}

TEST(CollectMeshCookRequests, UnitScalesSignedZerosAndScaledSourcesShareWork) {
  // Absent scale and (1, 1, 1) are one usage; −0 and +0 are one usage; a source scale of
  // (2, 1, 1) cancelled by a geom scale of (0.5, 1, 1) shares the unscaled requests.
  const Registrations regs{{"a", source({0, 1})}, {"b", source({0, 1}, Policy::Default, Eigen::Vector3f(2, 1, 1))}};
  const auto collected = collect_mesh_cook_requests(
      regs, world_geoms({geom(ShapeType::Mesh, "a"), geom(ShapeType::Mesh, "a", Eigen::Vector3f(1, 1, 1)),
                         geom(ShapeType::Mesh, "a", Eigen::Vector3f(-0.0f, 2, 2)),
                         geom(ShapeType::Mesh, "a", Eigen::Vector3f(0.0f, 2, 2)),
                         geom(ShapeType::Mesh, "b", Eigen::Vector3f(0.5f, 1, 1))}));
  ASSERT_TRUE(collected) << collected.error().message();
  // Five geoms lead to two distinct effective scales, none and (0, 2, 2), and each needs submeshes
  // 0 and 1, which makes 2 x 2 = 4 requests.
  ASSERT_EQ(collected->requests.size(), 4u);
  EXPECT_FALSE(collected->requests[0].scale);
  // The submeshes of one geom are requested in the order in which the source lists them.
  EXPECT_EQ(collected->requests[1].canonical_id, 1u);
  // The comparison treats -0 and +0 as equal, so this holds whichever of the two geoms supplied
  // the scale.
  EXPECT_EQ(*collected->requests[2].scale, Eigen::Vector3f(-0.0f, 2, 2));
  using Indices = std::vector<std::size_t>;
  // The last usage is keyed by the geom scale (0.5, 1, 1), not by the product with the source
  // scale. It remains a separate entry although its request indices equal those of the unscaled
  // usage.
  const std::map<key::MeshUsageKey, Indices> expected{
      {usage("a"), Indices{0, 1}},
      {usage("a", Eigen::Vector3f(0, 2, 2)), Indices{2, 3}},
      {usage("b", Eigen::Vector3f(0.5f, 1, 1)), Indices{0, 1}},
  };
  EXPECT_EQ(collected->usages, expected);
}

TEST(CollectMeshCookRequests, MeshAndSdfGeomsOfOneAssetCookSeparately) {
  const Registrations regs{{"a", source({0})}};
  const auto collected =
      collect_mesh_cook_requests(regs, world_geoms({geom(ShapeType::Mesh, "a"), geom(ShapeType::Sdf, "a")}));
  ASSERT_TRUE(collected);
  // Submesh and scale are the same for both geoms, so the policy alone keeps the requests apart: a
  // convex hull cannot stand in for an SDF.
  ASSERT_EQ(collected->requests.size(), 2u);
  EXPECT_EQ(collected->requests[0].policy, Policy::Default);
  EXPECT_EQ(collected->requests[1].policy, Policy::Sdf);
  EXPECT_EQ(collected->usages.at(usage("a", std::nullopt, true)), std::vector<std::size_t>{1});
}

TEST(CollectMeshCookRequests, TwoAssetsOfOneSubmeshShareTheFirstUsagesRequest) {
  const Registrations regs{{"first", source({4})}, {"second", source({4})}};
  const auto collected =
      collect_mesh_cook_requests(regs, world_geoms({geom(ShapeType::Mesh, "second"), geom(ShapeType::Mesh, "first")}));
  ASSERT_TRUE(collected);
  ASSERT_EQ(collected->requests.size(), 1u);
  // The shared request takes its name from the geom met first in the scene. The registration map
  // is sorted and would put "first" ahead, so this also shows that scene order decides.
  EXPECT_EQ(collected->requests[0].source_name, "second");
  EXPECT_EQ(collected->usages.at(usage("first")), collected->usages.at(usage("second")));
}

TEST(CollectMeshCookRequests, WalksWorldGeomsThenLinksInPreOrderAndSkipsTheRest) {
  Hierarchy h = world_geoms({geom(ShapeType::Mesh, "w")});
  velkora_scene_descriptor::multibody::body::Body body;
  // The box has no mesh to cook and is skipped, so it must not appear among the names below.
  body.link.geoms = {geom(ShapeType::Sdf, "root"), geom(ShapeType::Box, "fitted")};
  body.link.children.resize(1);
  body.link.children[0].geoms = {geom(ShapeType::Mesh, "child")};
  Geometry hidden = geom(ShapeType::Mesh, "broken");
  // A zero mask takes the geom out of collision, and with it out of the walk.
  hidden.collision_mask = {0, 0};
  body.link.children[0].geoms.push_back(hidden);
  // The hierarchy receives a copy, so the links and geoms have to be complete before this point.
  h.bodies.push_back(body);
  std::vector<std::string> names;
  std::vector<bool> sdf;
  for (const auto& taken : iter_collidable_mesh_geoms(h)) {
    names.push_back(*taken.geom->mesh);
    sdf.push_back(taken.is_sdf);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"w", "root", "child"}));
  EXPECT_EQ(sdf, (std::vector<bool>{false, true, false}));
  // The geom with a zero mask is never looked up, though its asset is not registered.
  const Registrations regs{{"w", source({0})}, {"root", source({1})}, {"child", source({2})}};
  EXPECT_TRUE(collect_mesh_cook_requests(regs, h));
}

TEST(CollectMeshCookRequests, Errors) {
  // Both factors of the "huge" case are finite, but 1e30 x 1e10 = 1e40 exceeds the float maximum
  // of about 3.4e38. The product must therefore be checked as well as the inputs.
  constexpr float kHuge = 1e30f;
  const float inf = std::numeric_limits<float>::infinity();
  const Registrations regs{{"a", source({0})},
                           {"sdf_only", source({0}, Policy::Sdf)},
                           {"huge", source({0}, Policy::Default, Eigen::Vector3f(kHuge, kHuge, kHuge))}};
  struct Case {
    Geometry geom;
    std::string message;
  };
  const Case cases[] = {
      {geom(ShapeType::Mesh, std::nullopt), "mesh path is not specified"},
      {geom(ShapeType::Sdf, std::nullopt), "mesh path is not specified"},
      {geom(ShapeType::Mesh, "missing"), "mesh source \"missing\" was not registered in MeshCookingBuilder"},
      {geom(ShapeType::Mesh, "a", Eigen::Vector3f(inf, 1, 1)), "mesh source \"a\" uses non-finite mesh scale"},
      {geom(ShapeType::Mesh, "huge", Eigen::Vector3f(1e10f, 1e10f, 1e10f)),
       "mesh source \"huge\" uses non-finite mesh scale [[inf, inf, inf]]"},
      {geom(ShapeType::Mesh, "sdf_only"),
       "mesh geom Mesh references mesh source \"sdf_only\" whose default collision cooking policy Sdf does not "
       "provide a compatible convex path"},
  };
  for (const Case& c : cases) {
    const auto collected = collect_mesh_cook_requests(regs, world_geoms({c.geom}));
    ASSERT_FALSE(collected) << c.message;
    // A prefix is compared because the message for the infinite geom scale goes on after the text
    // given in the table.
    EXPECT_TRUE(collected.error().message().starts_with(c.message)) << collected.error().message();
  }
  // An Sdf geom of an asset whose default is Sdf is fine.
  EXPECT_TRUE(collect_mesh_cook_requests(regs, world_geoms({geom(ShapeType::Sdf, "sdf_only")})));
}

TEST(EffectiveMeshScale, ProductOrTheOnePresentAndUnitIsAbsent) {
  // Componentwise product: 2 x 0.5 = 1, 3 x 2 = 6 and 4 x 1 = 4.
  EXPECT_EQ(effective_mesh_scale(Eigen::Vector3f(2, 3, 4), Eigen::Vector3f(0.5f, 2, 1)), Eigen::Vector3f(1, 6, 4));
  EXPECT_EQ(effective_mesh_scale(std::nullopt, Eigen::Vector3f(2, 2, 2)), Eigen::Vector3f(2, 2, 2));
  EXPECT_EQ(effective_mesh_scale(Eigen::Vector3f(2, 2, 2), std::nullopt), Eigen::Vector3f(2, 2, 2));
  // The factors cancel to (1, 1, 1), which is reported as no scale, so such a geom can share the
  // unscaled requests.
  EXPECT_FALSE(effective_mesh_scale(Eigen::Vector3f(2, 1, 1), Eigen::Vector3f(0.5f, 1, 1)));
  EXPECT_FALSE(effective_mesh_scale(std::nullopt, std::nullopt));
}

}  // namespace
}  // namespace tarvensim_mesh_cooking::pipeline::request
