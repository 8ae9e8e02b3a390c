// The collider gizmos read back as segments of the default gizmo buffer: each shape's
// lines in its geometry's frame, the static and dynamic switches and colours, and the
// mesh strips (canonical triangles or run-time hulls) over the mesh block model.

#include "tarvenapp/gizmos/collider_gizmos.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "app_framework/transform/propagate.hpp"
#include "support/sim_models.hpp"
#include "tarvenapp_testing/spawn_app.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvenapp/visual/spawn_visuals.hpp"
#include "tarvensim_collision/low/model/complex_low_collision_shapes.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_hl/asset/mesh_model_set.hpp"
#include "tarvensim_hl/model/scene_tree_viewer.hpp"

namespace tarvenapp::gizmos::collider_test {
namespace {

namespace af = app_framework;
using af::gizmos::GizmoSegment;
using af::gizmos::LinearRgba;
using velkora_scene_descriptor::multibody::geom::ShapeType;
using visual::ColliderGizmosTag;
using visual::ColliderOwnerKind;

constexpr float kTolerance = 1e-5f;

/// testdata/mjcf/mesh_block.xml: collider 0 the world's floor plane, collider 1 the
/// hull of the block (a cube of half size 0.1) on link 1.
tarvensim_core::model::Model mesh_block_model() {
  const char* root = std::getenv("TARVEN_TESTDATA");
  const std::filesystem::path path = std::filesystem::path(root ? root : "testdata") / "mjcf" / "mesh_block.xml";
  return tarvenapp_test::take(tarvensim::loader::SceneLoaderFromFile{path}.try_load());
}

/// The pose of a link (translation, a turn, scale 2) times the geometry pose that the
/// spawning gives a marker (planes, capsules and cylinders turned a quarter about X).
Eigen::Isometry3f link_pose() {
  Eigen::Isometry3f pose = Eigen::Isometry3f::Identity();
  pose.translate(Eigen::Vector3f(1, 2, 3));
  pose.rotate(Eigen::AngleAxisf(0.7f, Eigen::Vector3f(1, 1, 0).normalized()));
  return pose;
}
af::transform::GlobalTransform marker_global(ShapeType shape) {
  Eigen::Affine3f affine = link_pose() * Eigen::Scaling(2.0f);
  const bool turned = shape == ShapeType::Plane || shape == ShapeType::InfinitePlane || shape == ShapeType::Capsule ||
                      shape == ShapeType::Cylinder;
  if (turned) affine.rotate(visual::quarter_turn_x());
  return {affine};
}

/// A world with the simulator over `model`, the settings, the buffer and the markers.
struct ColliderWorld {
  explicit ColliderWorld(tarvensim_core::model::Model model = mesh_block_model()) {
    world.insert_resource(tarvenapp_test::sim_of(std::move(model)));
    world.insert_resource(DefaultGizmos{});
    settings().draw_collider = settings().draw_static_collider = true;
  }
  GizmosSettings& settings() { return world.init_resource<GizmosSettings>(); }
  tarvensim_core::model::Model& model() { return *world.resource<tarvensim::TarvenSim>().model; }
  template <class T>
  T& module() {
    return *model().store_mut().try_get_mut<T>();
  }
  /// The model's own geometry record of collider `collider`'s geometry.
  velkora_scene_descriptor::multibody::geom::Geometry geometry_of(std::uint64_t collider) {
    const tarvensim_hl::model::SceneTreeViewer viewer(model());
    return viewer.apparent().geoms.at(viewer.apparent().collider_to_geom.at(collider)).geometry;
  }
  /// The block's mesh geometry with its hull collider.
  ColliderGizmosTag block(ColliderOwnerKind owner = ColliderOwnerKind::Link) { return {geometry_of(1), 1, 1, owner}; }
  void spawn(const ColliderGizmosTag& tag, af::transform::GlobalTransform global = {}) { world.spawn(global, tag); }

  /// The segments of one run of the system.
  std::vector<GizmoSegment> draw() {
    world.resource<DefaultGizmos>().clear();
    const auto system = af::app::make_system("collider_gizmos", &collider_gizmos);
    EXPECT_EQ(system->run(world), std::optional<bool>(true));
    return world.resource<DefaultGizmos>().segments();
  }

  af::ecs::World world;
};

ColliderGizmosTag primitive(ShapeType shape, std::array<float, 3> size, ColliderOwnerKind owner = ColliderOwnerKind::Link) {
  ColliderGizmosTag tag;
  tag.geometry.shape = shape;
  tag.geometry.size = size;
  tag.owner_kind = owner;
  return tag;
}

/// Consecutive segments and the box around their ends (a NaN box: not checked).
struct Group {
  std::size_t count;
  Eigen::Vector3f min, max;
};

/// `segments` split into groups of the sizes of `expected`, each boxed in the frame
/// `frame` maps into the world.
std::vector<Group> boxed(const std::vector<GizmoSegment>& segments, const std::vector<Group>& expected,
                         const Eigen::Isometry3f& frame) {
  std::vector<Group> out;
  std::size_t at = 0;
  for (const Group& group : expected) {
    Group found{0, Eigen::Vector3f::Constant(INFINITY), Eigen::Vector3f::Constant(-INFINITY)};
    for (; found.count < group.count && at < segments.size(); ++found.count, ++at)
      for (const Eigen::Vector3f& end : {segments[at].start, segments[at].end}) {
        found.min = found.min.cwiseMin(frame.inverse() * end);
        found.max = found.max.cwiseMax(frame.inverse() * end);
      }
    out.push_back(found);
  }
  return out;
}

TEST(ColliderGizmos, EachShapeInItsGeometrysFrameWhateverTheLinksScale) {
  // Frames are the descriptor's: a plane's normal and the axis of capsules and
  // cylinders are +Z.
  const Eigen::Vector3f unchecked = Eigen::Vector3f::Constant(NAN);
  const std::vector<Group> plane{{1, {0, 0, 0}, {0, 0, 1}},
                                 {4, unchecked, unchecked},  // the arrow head, below
                                 // 3 × 3 unit cells: the inner lines at ±0.5, 3 long.
                                 {1, {-1.5f, -0.5f, 0}, {1.5f, -0.5f, 0}},
                                 {1, {-1.5f, 0.5f, 0}, {1.5f, 0.5f, 0}},
                                 {1, {-0.5f, -1.5f, 0}, {-0.5f, 1.5f, 0}},
                                 {1, {0.5f, -1.5f, 0}, {0.5f, 1.5f, 0}}};
  struct Case {
    const char* name;
    ShapeType shape;
    std::array<float, 3> size;
    std::vector<Group> groups;
  };
  const Case cases[] = {
      {"plane 10 × 10", ShapeType::Plane, {10, 10, 0.1f}, plane},
      {"plane 0.1 × 0.1", ShapeType::Plane, {0.1f, 0.1f, 0.1f}, plane},
      {"infinite plane", ShapeType::InfinitePlane, {1, 1, 1}, plane},
      // Three great circles of 32 segments.
      {"sphere", ShapeType::Sphere, {0.3f, 0, 0}, {{96, {-0.3f, -0.3f, -0.3f}, {0.3f, 0.3f, 0.3f}}}},
      // Five sides, two rings of 32, ten quarter arcs of 8; half length 0.2 plus radius 0.1.
      {"capsule", ShapeType::Capsule, {0.1f, 0.2f, 0}, {{149, {-0.1f, -0.1f, -0.3f}, {0.1f, 0.1f, 0.3f}}}},
      {"cylinder", ShapeType::Cylinder, {0.2f, 0.3f, 0}, {{69, {-0.2f, -0.2f, -0.3f}, {0.2f, 0.2f, 0.3f}}}},
      {"box of size (0.5, 1, 2): a 1 × 2 × 4 cuboid", ShapeType::Box, {0.5f, 1, 2}, {{12, {-0.5f, -1, -2}, {0.5f, 1, 2}}}},
      {"ellipsoid (1, 2, 3): 1 along X and 2 along Y, 1 along X and 3 along Z, 3 along Z and 2 along Y",
       ShapeType::Ellipsoid,
       {1, 2, 3},
       {{32, {-1, -2, 0}, {1, 2, 0}}, {32, {-1, 0, -3}, {1, 0, 3}}, {32, {0, -2, -3}, {0, 2, 3}}}},
      {"height field", ShapeType::HField, {1, 1, 1}, {}},
      {"signed distance field", ShapeType::Sdf, {1, 1, 1}, {}},
  };
  for (const Case& c : cases) {
    ColliderWorld scene;
    scene.spawn(primitive(c.shape, c.size), marker_global(c.shape));
    const std::vector<GizmoSegment> segments = scene.draw();
    std::size_t total = 0;
    for (const Group& group : c.groups) total += group.count;
    ASSERT_EQ(segments.size(), total) << c.name;
    const std::vector<Group> found = boxed(segments, c.groups, link_pose());
    for (std::size_t g = 0; g < found.size(); ++g) {
      if (c.groups[g].min.hasNaN()) continue;
      EXPECT_TRUE((found[g].min - c.groups[g].min).norm() < kTolerance)
          << c.name << " group " << g << " min " << found[g].min.transpose();
      EXPECT_TRUE((found[g].max - c.groups[g].max).norm() < kTolerance)
          << c.name << " group " << g << " max " << found[g].max.transpose();
    }
    if (c.shape != ShapeType::Plane && c.shape != ShapeType::InfinitePlane) continue;
    // A tip of a tenth of the unit arrow: four lines 0.1 long from its end, at 45° to the
    // shaft, so each ends 0.1·√2/2 back along it.
    for (std::size_t i = 1; i < 5; ++i) {
      const Eigen::Vector3f start = link_pose().inverse() * segments[i].start;
      const Eigen::Vector3f end = link_pose().inverse() * segments[i].end;
      EXPECT_LT((start - Eigen::Vector3f::UnitZ()).norm(), kTolerance) << c.name;
      EXPECT_NEAR((end - start).norm(), 0.1f, kTolerance) << c.name;
      EXPECT_NEAR(end.z(), 1.0f - 0.1f * std::numbers::sqrt2_v<float> / 2.0f, kTolerance) << c.name;
    }
  }
}

TEST(ColliderGizmos, TheWorldLinkAndMocapBodiesAreStaticEveryOtherLinkDynamic) {
  const Rgb dynamic_rgb{0.2f, 0.4f, 0.6f}, static_rgb{0.9f, 0.1f, 0.3f};
  const LinearRgba dynamic_color = LinearRgba::from_srgba({0.2f, 0.4f, 0.6f, 1.0f});
  const LinearRgba static_color = LinearRgba::from_srgba({0.9f, 0.1f, 0.3f, 1.0f});
  struct Case {
    const char* name;
    bool draw_collider, draw_static_collider;
    std::vector<LinearRgba> colors;  // of the world, link and mocap boxes, in that order
  };
  const Case cases[] = {
      {"both", true, true, {static_color, dynamic_color, static_color}},
      {"dynamic only", true, false, {dynamic_color}},
      {"static only", false, true, {static_color, static_color}},
      {"neither", false, false, {}},
  };
  for (const Case& c : cases) {
    ColliderWorld scene;
    scene.settings().draw_collider = c.draw_collider;
    scene.settings().draw_static_collider = c.draw_static_collider;
    scene.settings().draw_convex_collider = true;  // alone, it draws nothing
    scene.settings().collider_color = dynamic_rgb;
    scene.settings().static_collider_color = static_rgb;
    for (const ColliderOwnerKind owner : {ColliderOwnerKind::World, ColliderOwnerKind::Link, ColliderOwnerKind::Mocap})
      scene.spawn(primitive(ShapeType::Box, {1, 1, 1}, owner));
    const std::vector<GizmoSegment> segments = scene.draw();
    ASSERT_EQ(segments.size(), 12 * c.colors.size()) << c.name;
    for (std::size_t i = 0; i < segments.size(); ++i) {
      EXPECT_EQ(segments[i].start_color, c.colors[i / 12]) << c.name << " segment " << i;
      EXPECT_EQ(segments[i].end_color, c.colors[i / 12]) << c.name << " segment " << i;
    }
  }
}

TEST(ColliderGizmos, TheDefaultColoursAreOpaqueSrgbGreenAndRed) {
  ColliderWorld scene;
  scene.settings() = GizmosSettings{};
  scene.settings().draw_collider = scene.settings().draw_static_collider = true;
  scene.spawn(primitive(ShapeType::Box, {1, 1, 1}, ColliderOwnerKind::Link));
  scene.spawn(primitive(ShapeType::Box, {1, 1, 1}, ColliderOwnerKind::World));
  const std::vector<GizmoSegment> segments = scene.draw();
  ASSERT_EQ(segments.size(), 24u);
  // sRGB 128/255 is linear ((128/255 + 0.055)/1.055)^2.4 = 0.2158605.
  EXPECT_NEAR(segments[0].start_color.g, 0.2158605f, 1e-6f);
  EXPECT_EQ(segments[0].start_color.r, 0.0f);
  EXPECT_EQ(segments[0].start_color.a, 1.0f);
  EXPECT_EQ(segments[12].start_color, LinearRgba::from_srgba({0.991f, 0.199f, 0.292f, 1.0f}));
}

TEST(ColliderGizmos, NothingWithoutAModel) {
  ColliderWorld scene;
  scene.world.resource<tarvensim::TarvenSim>() = tarvensim::TarvenSim{};
  scene.spawn(primitive(ShapeType::Box, {1, 1, 1}));
  EXPECT_TRUE(scene.draw().empty());
}

/// The block source's canonical mesh replaced by four points and the triangles
/// (0, 1, 2), (2, 1, 3).
std::vector<Eigen::Vector3f> two_triangles(ColliderWorld& scene) {
  auto& meshes = scene.module<tarvensim_hl::asset::MeshModelSet>();
  auto& source = meshes.canonical.sources.at(*scene.block().geometry.mesh);
  EXPECT_EQ(source.submesh_ids.size(), 1u);
  auto& mesh = meshes.canonical.meshes.at(source.submesh_ids.front());
  mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0.5f}};
  mesh.triangles = {{0, 1, 2}, {2, 1, 3}};
  return mesh.vertices;
}

std::vector<std::pair<Eigen::Vector3f, Eigen::Vector3f>> ends(const std::vector<GizmoSegment>& segments) {
  std::vector<std::pair<Eigen::Vector3f, Eigen::Vector3f>> out;
  for (const GizmoSegment& s : segments) out.emplace_back(s.start, s.end);
  return out;
}

TEST(ColliderGizmos, MeshTrianglesMakeOneStripPerMeshThatNeverJoinsTheNext) {
  ColliderWorld scene;
  const std::vector<Eigen::Vector3f> p = two_triangles(scene);
  scene.spawn(scene.block());
  af::transform::GlobalTransform shifted;
  shifted.affine.translate(Eigen::Vector3f(10, 0, 0));
  scene.spawn(scene.block(), shifted);
  // Points 0, 1, 2, 2, 1, 3 joined in order (no closing c–a edge), then a gap.
  const Eigen::Vector3f d(10, 0, 0);
  const std::vector<std::pair<Eigen::Vector3f, Eigen::Vector3f>> expected{
      {p[0], p[1]},         {p[1], p[2]},         {p[2], p[2]},         {p[2], p[1]},         {p[1], p[3]},
      {p[0] + d, p[1] + d}, {p[1] + d, p[2] + d}, {p[2] + d, p[2] + d}, {p[2] + d, p[1] + d}, {p[1] + d, p[3] + d}};
  EXPECT_EQ(ends(scene.draw()), expected);
}

TEST(ColliderGizmos, ASourceTransformPlacesTrianglesAsTheMeshIsDrawn) {
  ColliderWorld scene;
  const std::vector<Eigen::Vector3f> p = two_triangles(scene);
  auto& transform = scene.module<tarvensim_hl::asset::MeshModelSet>().canonical.sources.at("block").transform;
  const Eigen::Vector3f t(0.5f, 0, 0), s(1, 2, 1), mesh_scale(3, 1, 1);
  const Eigen::Quaternionf r(Eigen::AngleAxisf(std::numbers::pi_v<float> / 2, Eigen::Vector3f::UnitZ()));
  transform.position = t;
  transform.rotation = r;
  transform.scale = s;
  ColliderGizmosTag tag = scene.block();
  tag.geometry.mesh_scale = mesh_scale;
  scene.spawn(tag, marker_global(ShapeType::Mesh));
  const std::vector<GizmoSegment> segments = scene.draw();
  ASSERT_EQ(segments.size(), 5u);
  // Vertex 3 = (1, 1, 0.5): less t (0.5, 1, 0.5), turned back 90° about Z to (1, −0.5,
  // 0.5), scaled by (1, 2, 1)∘(3, 1, 1) to (3, −1, 0.5), then placed by the link (scale
  // dropped).
  EXPECT_TRUE(segments[4].end.isApprox(link_pose() * Eigen::Vector3f(3, -1, 0.5f), kTolerance))
      << segments[4].end.transpose();
  // The strip runs through vertices 0, 1, 2, 2, 1, 3, each at link · s ⊙ r⁻¹(p − t).
  const auto placed = [&](std::size_t i) {
    return link_pose() * (r.conjugate() * (p[i] - t)).cwiseProduct(mesh_scale.cwiseProduct(s)).eval();
  };
  const std::size_t order[] = {0, 1, 2, 2, 1, 3};
  for (std::size_t k = 0; k < 5; ++k) {
    EXPECT_TRUE(segments[k].start.isApprox(placed(order[k]), kTolerance)) << "segment " << k;
    EXPECT_TRUE(segments[k].end.isApprox(placed(order[k + 1]), kTolerance)) << "segment " << k;
  }
}

/// The box around every drawn point, in the world.
Group box_of(const std::vector<GizmoSegment>& segments) {
  return boxed(segments, {{segments.size(), {}, {}}}, Eigen::Isometry3f::Identity()).front();
}

TEST(ColliderGizmos, HullsComeScaledTrianglesAreScaledHereAndBothArePlacedAlike) {
  struct Case {
    const char* name;
    bool convex;
    std::optional<Eigen::Vector3f> mesh_scale;
    bool moved;  // source at t = (0.5, 0, 0), turned 90° about Z, scale (2, 2, 2)
    Eigen::Vector3f min, max;
  };
  // The moved source with mesh scale 2 (s = 4) places the mesh origin at
  // s ⊙ q⁻¹(0 − t) = 4 · (0, 0.5, 0). The hull was cooked at the model's own scale 1.
  const Eigen::Vector3f h = Eigen::Vector3f::Constant(0.1f), origin(0, 2, 0);
  const Case cases[] = {
      {"hull", true, std::nullopt, false, -h, h},
      {"hull, mesh scale 2", true, Eigen::Vector3f::Constant(2), false, -h, h},
      {"hull, moved source", true, Eigen::Vector3f::Constant(2), true, origin - h, origin + h},
      {"triangles", false, std::nullopt, false, -h, h},
      {"triangles, mesh scale 2", false, Eigen::Vector3f::Constant(2), false, -2 * h, 2 * h},
      {"triangles, mesh scale 2, moved source", false, Eigen::Vector3f::Constant(2), true, origin - 4 * h,
       origin + 4 * h},
  };
  for (const Case& c : cases) {
    ColliderWorld scene;
    scene.settings().draw_convex_collider = c.convex;
    if (c.moved) {
      auto& transform = scene.module<tarvensim_hl::asset::MeshModelSet>().canonical.sources.at("block").transform;
      transform.position = Eigen::Vector3f(0.5f, 0, 0);
      transform.rotation = Eigen::Quaternionf(Eigen::AngleAxisf(std::numbers::pi_v<float> / 2, Eigen::Vector3f::UnitZ()));
      transform.scale = Eigen::Vector3f::Constant(2);
    }
    ColliderGizmosTag tag = scene.block();
    tag.geometry.mesh_scale = c.mesh_scale;
    scene.spawn(tag);
    const std::vector<GizmoSegment> segments = scene.draw();
    // The cube: 12 triangles, 36 points in one strip.
    ASSERT_EQ(segments.size(), 35u) << c.name;
    const Group box = box_of(segments);
    EXPECT_TRUE((box.min - c.min).norm() < kTolerance && (box.max - c.max).norm() < kTolerance)
        << c.name << ": " << box.min.transpose() << " / " << box.max.transpose();
  }
}

TEST(ColliderGizmos, AMeshWithoutHullCollidersOrWithoutALoadedSourceDrawsOnlyWhatItHas) {
  struct Case {
    const char* name;
    std::uint64_t first_collider;
    const char* mesh;
    bool convex;
    std::size_t segments;
  };
  const Case cases[] = {
      {"range of the floor plane, hulls", 0, "block", true, 0},
      {"range of the floor plane, triangles", 0, "block", false, 35},
      {"source not loaded, hulls", 1, "absent", true, 0},
      {"source not loaded, triangles", 1, "absent", false, 0},
  };
  for (const Case& c : cases) {
    ColliderWorld scene;
    scene.settings().draw_convex_collider = c.convex;
    ColliderGizmosTag tag = scene.block();
    tag.first_collider = c.first_collider;
    tag.geometry.mesh = c.mesh;
    scene.spawn(tag);
    EXPECT_EQ(scene.draw().size(), c.segments) << c.name;
  }
}

TEST(ColliderGizmos, BrokenModelInvariantsFaultWithTheirTexts) {
  struct Case {
    const char* name;
    std::function<void(ColliderWorld&, ColliderGizmosTag&)> change;
    std::string fault;
  };
  using Shapes = tarvensim_collision::low::model::ComplexLowCollisionShapes;
  const Case cases[] = {
      {"mesh geometry without a mesh name", [](ColliderWorld&, ColliderGizmosTag& tag) { tag.geometry.mesh.reset(); },
       "mesh path is not specified"},
      {"hull id beyond the table", [](ColliderWorld& s, ColliderGizmosTag&) { s.module<Shapes>().convex_hull_ids.clear(); },
       "invalid runtime convex hull id: 0"},
      {"stale hull", [](ColliderWorld& s, ColliderGizmosTag&) { s.module<Shapes>().convex_hull_ids.at(0) += 1ull << 32; },
       "failed to get collision mesh"},
      {"collider beyond the scene", [](ColliderWorld&, ColliderGizmosTag& tag) { tag.first_collider = 7; },
       "index out of bounds: the len is 2 but the index is 7"},
      {"no mesh set",
       [](ColliderWorld& s, ColliderGizmosTag&) { s.model().store_mut().remove<tarvensim_hl::asset::MeshModelSet>(); },
       "Type not found: \"tarvensim_hl::asset::MeshModelSet\""},
      {"no complex shapes", [](ColliderWorld& s, ColliderGizmosTag&) { s.model().store_mut().remove<Shapes>(); },
       "Type not found: \"tarvensim_collision::low::model::ComplexLowCollisionShapes\""},
      {"hulls of a source turned into a shear of its scale",
       [](ColliderWorld& s, ColliderGizmosTag&) {
         auto& transform = s.module<tarvensim_hl::asset::MeshModelSet>().canonical.sources.at("block").transform;
         transform.rotation = Eigen::Quaternionf(Eigen::AngleAxisf(0.5f, Eigen::Vector3f::UnitZ()));
         transform.scale = Eigen::Vector3f(1, 2, 1);
       },
       "the rotation of mesh block turns its scale [1.0, 2.0, 1.0] into a shear"},
      {"no low-level scene",
       [](ColliderWorld& s, ColliderGizmosTag&) { s.model().store_mut().remove<tarvensim_core::model::scene::LowPhyScene>(); },
       "Data not found: \"tarvensim_core::model::scene::LowPhyScene\""},
  };
  for (const Case& c : cases) {
    ColliderWorld scene;
    scene.settings().draw_convex_collider = true;
    ColliderGizmosTag tag = scene.block();
    c.change(scene, tag);
    scene.spawn(tag);
    const auto system = af::app::make_system("collider_gizmos", &collider_gizmos);
    try {
      system->run(scene.world);
      ADD_FAILURE() << c.name << ": no fault";
    } catch (const tarven_utils::Fault& fault) {
      EXPECT_EQ(std::string(fault.what()), c.fault) << c.name;
    }
  }
}

TEST(ColliderGizmos, ASpawnedSceneDrawsEveryShapeOfItsMarkers) {
  // testdata/tarvenapp/all_shapes.json: every geometry at world level, so static.
  const char* root = std::getenv("TARVEN_TESTDATA");
  const std::filesystem::path path = std::filesystem::path(root ? root : "testdata") / "tarvenapp" / "all_shapes.json";
  tarvenapp_testing::SpawnApp app;
  app.spawn(tarvenapp_test::take(tarvensim::loader::SceneLoaderFromFile{path}.try_load()));
  ASSERT_TRUE(app.errors->empty()) << app.errors->front();
  af::transform::propagate_transforms(app.world());
  app.world().insert_resource(DefaultGizmos{});
  auto& settings = app.world().resource<GizmosSettings>();
  settings.draw_static_collider = true;
  for (const bool convex : {false, true}) {
    settings.draw_convex_collider = convex;
    app.world().resource<DefaultGizmos>().clear();
    EXPECT_EQ(af::app::make_system("collider_gizmos", &collider_gizmos)->run(app.world()), std::optional<bool>(true));
    const std::vector<GizmoSegment> segments = app.world().resource<DefaultGizmos>().segments();
    // Two planes of 9, box 12, sphere 96, capsule 149, ellipsoid 96, cylinder 69, and the
    // wedge's four triangles (or its hull's four faces) in one strip of 11; the height
    // field and the signed-distance blob draw nothing.
    EXPECT_EQ(segments.size(), 2 * 9 + 12 + 96 + 149 + 96 + 69 + 11u) << "convex " << convex;
    for (const GizmoSegment& segment : segments)
      EXPECT_EQ(segment.start_color, LinearRgba::from_srgba({0.991f, 0.199f, 0.292f, 1.0f}));
    // The checker plane at (−1.2, −1, 0) shows its unit normal along the world's +Z.
    const auto normal = std::ranges::find_if(segments, [](const GizmoSegment& segment) {
      return (segment.start - Eigen::Vector3f(-1.2f, -1.0f, 0.0f)).norm() < kTolerance;
    });
    ASSERT_NE(normal, segments.end());
    EXPECT_TRUE(normal->end.isApprox(Eigen::Vector3f(-1.2f, -1.0f, 1.0f), kTolerance)) << normal->end.transpose();
  }
}

}  // namespace
}  // namespace tarvenapp::gizmos::collider_test
