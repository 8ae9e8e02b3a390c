// The closest hit over a stepped world, through the workspace its last broad-phase
// run published, under each broad-phase algorithm.

#include <numbers>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "raycast_world.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvensim_broadphase/impls/model/algorithm_replacement.hpp"
#include "tarvensim_broadphase/impls/stage/broad_phase_workspace.hpp"
#include "tarvensim_core/data/kinematics/global_transforms.hpp"
#include "tarvensim_hl/model/apparent/apparent_model.hpp"
#include "tarvensim_hl/model/collider/geom_sizes.hpp"
#include "tarvensim_raycast/raycast_low/raycast_context.hpp"
#include "tarvensim_raycast/shape_raycast/shape_raycast_ext.hpp"

namespace {

using namespace raycast_world;
using Eigen::Vector3f;
using tarvensim_broadphase::broad_phase::AccelerationStructureKind;
using tarvensim_broadphase::impls::stage::BroadPhaseWorkspace;
using tarvensim_raycast::raycast_low::ClosestRayHit;
using tarvensim_raycast::raycast_low::raycast_closest;
using tarvensim_raycast::raycast_low::RaycastInfo;
using Ray = phys_collision::raycast::Ray;

constexpr AccelerationStructureKind kKinds[] = {AccelerationStructureKind::Bvh, AccelerationStructureKind::Grid,
                                                AccelerationStructureKind::BruteForce};

// Hits name colliders while the tests name geometries; this gives a geometry's first collider.
std::uint64_t collider_of_geom(const Sim& sim, std::uint64_t geom) {
  return sim.model.store().get<tarvensim_hl::model::apparent::ApparentModel>().geom_low_maps.at(geom).first_collider;
}

// A refused cast is recorded as a failure here and then reads as no hit, so
// EXPECT_FALSE(cast(...)) cannot pass on a refusal unnoticed.
std::optional<ClosestRayHit> cast(const Sim& sim, const Ray& ray, float max_distance = 100.0f, bool inside = false) {
  const auto hit = raycast_closest(sim.model, sim.state, RaycastInfo{ray, max_distance, inside});
  EXPECT_TRUE(hit.has_value());
  return hit.value_or(std::nullopt);
}

void expect_hit(const std::optional<ClosestRayHit>& hit, std::uint64_t collider, float distance, const Vector3f& normal,
                const std::string& what) {
  ASSERT_TRUE(hit.has_value()) << what;
  EXPECT_EQ(hit->collider, collider) << what;
  EXPECT_NEAR(hit->distance, distance, 1e-5f) << what;
  EXPECT_TRUE(hit->normal.isApprox(normal, 1e-5f)) << what << ": " << hit->normal.transpose();
}

std::string name_of(AccelerationStructureKind kind) {
  if (kind == AccelerationStructureKind::Bvh) return "bvh";
  return kind == AccelerationStructureKind::Grid ? "grid" : "brute force";
}

/// Geometries: 0 the floor at z = −1; spheres of radius 0.5 at x = 2 ("near") and
/// x = 5 ("far"), declared in the given order.
vsd::World two_spheres(bool near_first) {
  vsd::World world;
  world.hierarchy.geoms = {geometry(ShapeType::Plane, {10, 10, 0.1f}, {0, 0, -1})};
  auto near = body("near", geometry(ShapeType::Sphere, {0.5f, 0, 0}), {2, 0, 0});
  auto far = body("far", geometry(ShapeType::Sphere, {0.5f, 0, 0}), {5, 0, 0});
  // Geometry indices follow this order: with near first it is 1 and far is 2, otherwise the
  // reverse.
  world.hierarchy.bodies = near_first ? std::vector{near, far} : std::vector{far, near};
  return world;
}

// One Sim runs through the three broad phases in turn, so each replacement also has to take over
// from what the previous one left. Both declaration orders are tried because the result must not
// hinge on which sphere was declared first.
TEST(ImmediateRaycast, ClosestHitUnderEachBroadPhaseReplacedBetweenSteps) {
  const Vector3f x = Vector3f::UnitX();
  for (const bool near_first : {true, false}) {
    Sim sim(two_spheres(near_first));
    const std::uint64_t near = collider_of_geom(sim, near_first ? 1 : 2);
    const std::uint64_t far = collider_of_geom(sim, near_first ? 2 : 1);
    const std::uint64_t floor = collider_of_geom(sim, 0);
    for (const AccelerationStructureKind kind : kKinds) {
      tarvensim_broadphase::impls::model::replace_broad_phase(sim.model, kind);
      // The step rebuilds the workspace under the new kind; until then casts would still go
      // through the old one.
      sim.step();
      ASSERT_EQ(sim.state.get<BroadPhaseWorkspace>().acceleration_kind, kind);
      const std::string what = name_of(kind) + (near_first ? ", near first" : ", far first");
      // The near sphere's surface starts at 2 − 0.5 = 1.5, which is why a reach of 1.4 finds
      // nothing further down.
      expect_hit(cast(sim, {{0, 0, 0}, x}), near, 1.5f, -x, what + ": the nearer sphere");
      EXPECT_FALSE(cast(sim, {{0, 0, 0}, -x})) << what << ": nothing in front";
      EXPECT_FALSE(cast(sim, {{0, 0, 0}, x}, 1.4f)) << what << ": out of reach";
      expect_hit(cast(sim, {{2, 0, 0}, x}, 100, true), near, 0.0f, -x, what + ": inside, hit");
      // With inside hits off the near sphere is passed entirely, its exit surface included, and
      // the far one begins at 5 − 0.5 − 2 = 2.5.
      expect_hit(cast(sim, {{2, 0, 0}, x}, 100, false), far, 2.5f, -x, what + ": inside, passed through");
      // At x = 3, y = 1 the vertical ray misses both spheres, leaving the floor at −1: 3 + 1 = 4
      // from above, and −1 + 3 = 2 from below, where the normal turns to face the ray.
      expect_hit(cast(sim, {{3, 1, 3}, -Vector3f::UnitZ()}), floor, 4.0f, Vector3f::UnitZ(), what + ": the floor");
      expect_hit(cast(sim, {{3, 1, -3}, Vector3f::UnitZ()}), floor, 2.0f, -Vector3f::UnitZ(), what + ": floor below");
    }
  }
}

// The calls share one context and one candidate list, which also shows that nothing carries over
// from one cast to the next.
TEST(ImmediateRaycast, FilteredCastsSkipExcludedColliders) {
  Sim sim(two_spheres(true));
  sim.step();
  const std::uint64_t near = collider_of_geom(sim, 1);
  const std::uint64_t far = collider_of_geom(sim, 2);
  tarvensim_raycast::raycast_low::RaycastCandidates candidates;
  tarvensim_raycast::raycast_low::RaycastContext ctx{sim.model.store(), sim.state,
                                                     sim.state.get<BroadPhaseWorkspace>(), candidates};
  const RaycastInfo info{{{0, 0, 0}, Vector3f::UnitX()}, 100, false};
  const std::vector<std::uint64_t> only_near = {near};
  expect_hit(ctx.cast_closest_filtered(info, only_near), far, 4.5f, -Vector3f::UnitX(), "near excluded");
  const std::vector<std::uint64_t> both = {near, far};
  // The ray runs parallel to the floor, so with both spheres excluded nothing is left to hit.
  EXPECT_FALSE(ctx.cast_closest_filtered(info, both));
  expect_hit(ctx.cast_closest_filtered(info, {}), near, 1.5f, -Vector3f::UnitX(), "nothing excluded");
  const std::vector<std::uint64_t> unsorted = {far, near};
  try {
    ctx.cast_closest_filtered(info, unsorted);
    ADD_FAILURE() << "unsorted exclusions";
  } catch (const tarven_utils::Fault& fault) {
    EXPECT_STREQ(fault.what(), "excluded colliders must be sorted ascending");
  }
}

// Takes the flag and the workspace through their combinations: a cast needs the flag on at the
// time of the cast and a workspace published by a step.
TEST(ImmediateRaycast, NeedsAPublishedWorkspace) {
  const RaycastInfo info{{{0, 0, 0}, Vector3f::UnitX()}, 100, false};
  const auto expect_refused = [&](const Sim& sim, const char* when) {
    const auto hit = raycast_closest(sim.model, sim.state, info);
    ASSERT_FALSE(hit.has_value()) << when;
    EXPECT_EQ(hit.error().message(),
              "immediate raycast requires BroadPhaseModel::report_flags.workspace = true and a completed BroadPhase "
              "stage")
        << when;
  };
  Sim sim(two_spheres(true));
  expect_refused(sim, "before the first step");
  sim.broad_phase().report_flags.workspace = false;
  sim.step();
  expect_refused(sim, "switched off");
  sim.broad_phase().report_flags.workspace = true;
  // The step ran with the flag off and left no workspace, so turning the flag on is not enough by
  // itself.
  expect_refused(sim, "switched on, no step since");
  sim.step();
  EXPECT_TRUE(raycast_closest(sim.model, sim.state, info).has_value());
  sim.broad_phase().report_flags.workspace = false;
  // The workspace of the last step may still be there; the flag alone refuses.
  expect_refused(sim, "switched off after a step");
}

TEST(ImmediateRaycast, RefusesATreeNotFittedToItsBounds) {
  // The pair search of a small world may leave the tree as it was: a cast through one
  // fitted to older bounds would miss what moved.
  Sim sim(two_spheres(true));
  sim.step();
  // Clearing the mark imitates such a tree without having to move anything. The check sits in the
  // link-tree branch alone, so the Sim must start with that broad phase for the fault to appear.
  sim.state.try_get_mut<BroadPhaseWorkspace>()->bvh_tree.fitted.reset();
  try {
    (void)raycast_closest(sim.model, sim.state, {{{0, 0, 0}, Vector3f::UnitX()}, 100, false});
    ADD_FAILURE() << "a tree not fitted";
  } catch (const tarven_utils::Fault& fault) {
    EXPECT_STREQ(fault.what(),
                 "ray casts need the broad phase's link tree fitted to this step's bounds: set "
                 "BroadPhaseModel::report_flags.workspace or rays_read_tree before the step");
  }
}

// The same ray at y = 0.8 first misses and then hits once the near sphere has grown. That takes
// both passes: the coarse one must use a box for the new radius, and the exact one must cast the
// resized shape in place of the model's.
TEST(ImmediateRaycast, CastsTheWorldsOwnGeometrySizes) {
  for (const AccelerationStructureKind kind : kKinds) {
    Sim sim(two_spheres(true));
    tarvensim_broadphase::impls::model::replace_broad_phase(sim.model, kind);
    const Ray beside{{0, 0.8f, 0}, Vector3f::UnitX()};  // passes the spheres of radius 0.5
    sim.step();
    EXPECT_FALSE(cast(sim, beside)) << name_of(kind);
    const auto& apparent = sim.model.store().get<tarvensim_hl::model::apparent::ApparentModel>();
    tarvensim_hl::model::collider::GeomSizes sizes(apparent);
    sizes.sizes[1] = {1.0f, 0.0f, 0.0f};  // the near sphere grows to radius 1
    sizes.version = 1;
    sim.state.insert(sizes);
    // New sizes take effect through the workspace, so another step has to fill its size-dependent
    // bounds before the cast.
    sim.step();
    // x = 2 − √(1 − 0.8²) = 1.4, normal (x − 2, 0.8, 0)/1.
    expect_hit(cast(sim, beside), collider_of_geom(sim, 1), 1.4f, Vector3f(-0.6f, 0.8f, 0), name_of(kind));
  }
}

/// Random boxes, spheres, capsules, cylinders and ellipsoids at random poses:
/// static ones and mocap bodies in the lower half (overlaps allowed), free bodies
/// on a lattice above (apart, so nothing moves without gravity), over a floor.
vsd::World random_scene(std::mt19937& rng) {
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::normal_distribution<float> gauss;
  const ShapeType kinds[] = {ShapeType::Box, ShapeType::Sphere, ShapeType::Capsule, ShapeType::Cylinder,
                             ShapeType::Ellipsoid};
  const auto random_geometry = [&](Vector3f position) {
    const Eigen::Quaternionf q(gauss(rng), gauss(rng), gauss(rng), gauss(rng));
    return geometry(kinds[rng() % 5], {0.1f + 0.5f * unit(rng), 0.1f + 0.5f * unit(rng), 0.1f + 0.5f * unit(rng)},
                    position, q.normalized());
  };
  const auto lower = [&] { return Vector3f(12 * unit(rng) - 6, 12 * unit(rng) - 6, 6 * unit(rng) - 3); };
  vsd::World world;
  world.hierarchy.geoms = {geometry(ShapeType::Plane, {10, 10, 0.1f}, {0, 0, -4})};
  for (int i = 0; i < 15; ++i) world.hierarchy.geoms.push_back(random_geometry(lower()));
  for (int i = 0; i < 10; ++i) {
    world.hierarchy.bodies.push_back(body("mocap" + std::to_string(i), random_geometry({0, 0, 0}), lower(), true));
  }
  for (int i = 0; i < 15; ++i) {
    // The lattice is 2.5 apart in x and y. The longest shape is a capsule, reaching at most 0.6 +
    // 0.6 = 1.2 from its centre, so two neighbours need no more than 2.4. At z = 7 the bodies also
    // clear the lower shapes, whose centres end at z = 3.
    const Vector3f at(-6.0f + 2.5f * static_cast<float>(i % 5), -3.0f + 2.5f * static_cast<float>(i / 5), 7.0f);
    world.hierarchy.bodies.push_back(body("free" + std::to_string(i), random_geometry({0, 0, 0}), at));
  }
  return world;
}

/// Every collider cast exactly: the reference closest hit.
std::optional<ClosestRayHit> cast_every_collider(const Sim& sim, const RaycastInfo& info) {
  namespace bp = tarvensim_broadphase::interface;
  const auto& scene = sim.model.store().get<tarvensim_core::model::scene::LowPhyScene>();
  const auto& complex = sim.model.store().get<tarvensim_collision::low::model::ComplexLowCollisionShapes>();
  const bp::GlobalTransformPoses poses{sim.state.get<tarvensim_core::data::kinematics::GlobalTransforms>().transforms};
  const bp::QueryCollider colliders{scene.colliders, scene.links.size(), {}};
  std::optional<ClosestRayHit> best;
  // Planes are among these colliders, so the reference needs no box, grid or tree and no separate
  // plane pass.
  for (std::uint64_t c = 0; c < colliders.len(); ++c) {
    const bp::Pose pose = poses.get_world_pose(colliders.owner_node(c)) * bp::local_pose(colliders.collider(c));
    // This casts the model's shapes without looking for world sizes, so it suits only worlds that
    // have none inserted.
    const auto hit = tarvensim_raycast::shape_raycast::ray_cast(colliders.collider(c).shape, &complex, pose,
                                                                scene.shape_axis, info.ray, !info.enable_inside_hit,
                                                                info.max_distance);
    // Ties go to the lowest collider number here, while the real cast settles them by candidate
    // order.
    if (hit && (!best || hit->distance < best->distance)) best = ClosestRayHit{c, hit->distance, hit->normal};
  }
  return best;
}

// The reference and the casts under test share the exact shape test and differ in how colliders
// are chosen for it, so a mismatch points to a candidate that was dropped or never offered.
TEST(ImmediateRaycast, EveryBroadPhaseFindsTheHitOfAllCollidersCastExactly) {
  std::mt19937 rng(2024);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::normal_distribution<float> gauss;
  for (int scene = 0; scene < 6; ++scene) {
    const vsd::World world = random_scene(rng);
    std::vector<RaycastInfo> rays;
    for (int r = 0; r < 300; ++r) {
      Vector3f d(gauss(rng), gauss(rng), gauss(rng));
      if (r % 15 == 0) d = Vector3f::Unit(r % 3) * (r % 2 == 0 ? 1.0f : -1.0f);  // along the axes
      // Origins lie from the floor at z = −4 up to 9, above the free bodies' centres, so rays can
      // start between, inside and above the shapes.
      const Vector3f origin(14 * unit(rng) - 7, 14 * unit(rng) - 7, 13 * unit(rng) - 4);
      rays.push_back({{origin, d.normalized()}, r % 4 == 0 ? 3.0f : 30.0f, r % 2 == 0});
    }
    std::vector<std::optional<ClosestRayHit>> reference;
    int hits = 0;
    for (const AccelerationStructureKind kind : kKinds) {
      Sim sim(world);
      tarvensim_broadphase::impls::model::replace_broad_phase(sim.model, kind);
      sim.step();
      const auto& workspace = sim.state.get<BroadPhaseWorkspace>();
      ASSERT_EQ(workspace.acceleration_kind, kind);
      ASSERT_TRUE(kind != AccelerationStructureKind::Grid || !workspace.grid.cells.empty());
      // The reference is computed once, from the first kind's Sim, and serves all three. That
      // holds only while a step leaves the same poses in each Sim.
      if (reference.empty()) {
        for (const RaycastInfo& info : rays) reference.push_back(cast_every_collider(sim, info));
      }
      for (std::size_t r = 0; r < rays.size(); ++r) {
        const auto hit = raycast_closest(sim.model, sim.state, rays[r]);
        ASSERT_TRUE(hit.has_value());
        const std::string what = name_of(kind) + ", scene " + std::to_string(scene) + ", ray " + std::to_string(r);
        ASSERT_EQ(hit->has_value(), reference[r].has_value()) << what;
        if (!reference[r]) continue;
        // Hits are counted under one kind alone, so a ray counts once and not three times.
        hits += kind == AccelerationStructureKind::Bvh;
        // Exact equality works because both sides run the same ray_cast on the same shape, pose
        // and ray.
        EXPECT_EQ((*hit)->distance, reference[r]->distance) << what;
        // An origin inside overlapping shapes hits each at 0: any of them will do.
        if (reference[r]->distance == 0.0f) continue;
        EXPECT_EQ((*hit)->collider, reference[r]->collider) << what;
        EXPECT_EQ((*hit)->normal, reference[r]->normal) << what;
      }
    }
    // More than a fifth of the 300 rays must hit, else agreement could come from misses alone.
    EXPECT_GT(hits, 60) << "scene " << scene;  // the scenes are not empty of hits
  }
}

}  // namespace
