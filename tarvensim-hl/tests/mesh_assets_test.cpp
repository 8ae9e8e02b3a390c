/*
 * Checks the way from loaded mesh files to cooked assets and on to a compiled world. The first
 * tests call the cooking step alone, through helpers that build its input, and look at mesh ids,
 * material bindings, warnings and errors; one of them wraps the cooked result in a MeshModelSet
 * and queries it. The CompileWorld tests start from a World with in-memory meshes and read hulls,
 * SDFs and colliders from the model's store. Log lines are captured by a subscriber that is
 * installed for the whole process and emptied whenever a test asks for it.
 */
#include <memory>
#include <mutex>

#include <gtest/gtest.h>

#include "tarven_log/subscriber.hpp"
#include "tarvensim_core/model/asset/convex/runtime_convex_hull_index.hpp"
#include "tarvensim_core/model/asset/sdf/runtime_sdf_octree_bounds.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_hl/asset/mesh_model_set.hpp"
#include "tarvensim_hl/model/apparent/apparent_model.hpp"
#include "tarvensim_hl/vsd2model/compile_world.hpp"
#include "tarvensim_hl/vsd2model/cook_mesh_assets.hpp"

namespace {

namespace vsd = velkora_scene_descriptor;
using tarvensim_core::model::collider::Shape;
using tarvensim_hl::vsd2model::AssetLoadOutput;
using tarvensim_hl::vsd2model::InFileMeshMaterial;
using tarvensim_hl::vsd2model::LoadedMeshSource;
using vsd::mesh::AssetPath;
using vsd::mesh::MeshCollisionCookPolicy;
using vsd::multibody::geom::Geometry;
using vsd::multibody::geom::ShapeType;
using Vec3u = vsd::mesh::binary_mesh_deser::Vec3u;

/// Warnings and errors of the logging facade, for the test that installs it.
class Lines : public tarven_log::Subscriber {
public:
  bool enabled(const tarven_log::Metadata& m) const override {
    return m.level == tarven_log::Level::Warn || m.level == tarven_log::Level::Error;
  }
  // Keeps only the value of the first field, which the tests compare as the message text. The lock
  // keeps the list intact if events arrive from several threads.
  void event(const tarven_log::Event& event) override {
    const std::lock_guard lock(mutex_);
    lines.push_back(event.fields()[0].value);
  }
  // The default subscriber belongs to the process, so the static installs it on the first call and
  // later calls reuse it. Clearing on return means that a test sees just the lines logged after
  // its own call.
  static Lines& installed() {
    static const std::shared_ptr<Lines> made = [] {
      auto lines = std::make_shared<Lines>();
      if (!tarven_log::set_global_default(lines)) throw std::runtime_error("another subscriber owns the process");
      return lines;
    }();
    made->lines.clear();
    return *made;
  }
  std::vector<std::string> lines;

private:
  std::mutex mutex_;
};

/// The closed box [0, s]³ with 12 outward triangles.
vsd::mesh::MeshData box_mesh(float s = 1.0f) {
  vsd::mesh::MeshData mesh;
  // The bits of k pick the corner: bit 0 is x, bit 1 is y and bit 2 is z, so k = 5 is (s, 0, s).
  // The triangles rely on this numbering; {0, 2, 1}, for example, faces down along −z.
  for (int k = 0; k < 8; ++k) mesh.vertices.emplace_back(s * (k & 1), s * ((k >> 1) & 1), s * ((k >> 2) & 1));
  mesh.triangles = std::vector<Vec3u>{{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                                      {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
  return mesh;
}

/// The corner tetrahedron of the unit cube: closed, and quick to cook into an SDF.
vsd::mesh::MeshData tetrahedron() {
  vsd::mesh::MeshData mesh;
  mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  mesh.triangles = std::vector<Vec3u>{{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
  return mesh;
}

// The result is both the key of in_file_meshes and the source of a LoadedMeshSource, and the two
// must be equal for the lookup to succeed.
AssetPath file(const std::string& path) { return AssetPath{vsd::mesh::FileLocation{path}, std::nullopt}; }

// An empty using_meshes selects the whole file, as the "whole" source below shows. Being a set, it
// cannot carry the order in which the names were written.
LoadedMeshSource source(AssetPath path, std::string name, std::set<std::string> using_meshes = {}) {
  LoadedMeshSource s;
  s.source = std::move(path);
  s.name = std::move(name);
  s.using_meshes = std::move(using_meshes);
  return s;
}

InFileMeshMaterial in_file(std::string name, vsd::mesh::MeshData mesh, std::optional<std::string> material = {},
                           std::optional<std::string> texture = {}) {
  // The mesh gets a name other than the in-file name, so a message shows which of the two it
  // quotes. This has to happen before name is moved from on the next line.
  mesh.name = name + "-mesh";
  InFileMeshMaterial m{std::move(name), std::move(mesh), std::nullopt, std::nullopt};
  if (material) {
    m.material.emplace();
    m.material->name = *material;
  }
  if (texture) {
    m.texture.emplace();
    m.texture->name = *texture;
  }
  return m;
}

// Cooks with default simulation options and no progress callback; the hierarchy matters only to
// tests that need geoms.
auto cook(AssetLoadOutput load, const vsd::multibody::hierarchy::Hierarchy& h = {}) {
  return tarvensim_hl::vsd2model::cook_mesh_assets(std::move(load), vsd::physics::SimulateOption{}, h, {});
}

TEST(CookMeshAssets, FiltersInFileOrderSharesMeshesAndRecordsMaterialsOnce) {
  auto& log = Lines::installed();
  AssetLoadOutput load;
  // Its first index becomes 99 while the box has 8 vertices, so this mesh cannot be canonicalized.
  vsd::mesh::MeshData broken = box_mesh();
  (*broken.triangles)[0][0] = 99;
  // The four entries differ in their looks: "lid" has material and texture, "base" a texture
  // without a material, "bad" neither, and "knob" a material alone.
  load.in_file_meshes[file("/m/robot.obj")] = {in_file("lid", box_mesh(1), "steel", "rust"),
                                               in_file("base", box_mesh(2), std::nullopt, "orphan"),
                                               in_file("bad", broken), in_file("knob", box_mesh(3), "brass")};
  // "knob" and "lid" in set order, but they are taken in file order; the second asset
  // shares "lid" with its own look ignored.
  load.mesh_sources = {source(file("/m/robot.obj"), "parts", {"knob", "lid"}),
                       source(file("/m/robot.obj"), "whole"), source(file("/m/robot.obj"), "again", {"lid"})};
  const auto cooked = cook(std::move(load));
  ASSERT_TRUE(cooked) << cooked.error().message();
  const auto& sources = cooked->canonical.sources;
  // Ids are given out on first use. "parts" takes lid as 0 and knob as 1; "whole" then reuses lid,
  // adds base as 2, skips bad and reuses knob, which gives {0, 2, 1}.
  EXPECT_EQ(sources.at("parts").submesh_ids, (std::vector<std::uint64_t>{0, 1}));
  EXPECT_EQ(sources.at("whole").submesh_ids, (std::vector<std::uint64_t>{0, 2, 1}));
  EXPECT_EQ(sources.at("again").submesh_ids, std::vector<std::uint64_t>{0});
  // Four in-file meshes less the rejected one; the sources that share a mesh add no copies.
  EXPECT_EQ(cooked->canonical.meshes.size(), 3u);

  const auto& meta = cooked->metadata;
  // Bindings are keyed by canonical mesh id. The file path in front of the material name keeps
  // equal names from different files apart.
  EXPECT_EQ(meta.bindings.at(0), "/m/robot.obj#steel");
  EXPECT_EQ(meta.bindings.at(1), "/m/robot.obj#brass");
  // The entry exists but holds no material. That differs from an absent entry, which the mesh set
  // reports as an error.
  EXPECT_EQ(meta.bindings.at(2), std::nullopt);
  EXPECT_EQ(meta.materials.at("/m/robot.obj#steel").texture_name, "/m/robot.obj#rust");
  EXPECT_TRUE(meta.textures.contains("/m/robot.obj#rust"));
  // A texture is recorded through its material, so one without a material leaves no trace but the
  // warning.
  EXPECT_FALSE(meta.textures.contains("/m/robot.obj#orphan"));
  // Both warnings come from "whole", the one source that takes in base and bad, and they follow
  // the file order.
  ASSERT_EQ(log.lines.size(), 2u);
  EXPECT_EQ(log.lines[0],
            "Texture \"orphan\" is provided but no material is set in base-mesh, will not apply texture.");
  // Only the start is compared, since the rest is the reason given by the canonicalizer.
  EXPECT_TRUE(log.lines[1].starts_with("skipping invalid mesh asset \"whole\" in /m/robot.obj#bad: failed to "
                                       "canonicalize mesh source \"whole\" submesh \"bad\": "))
      << log.lines[1];
}

TEST(CookMeshAssets, InMemoryMaterialKeysAndAnEmptyScene) {
  AssetLoadOutput load;
  // A mesh in memory has no file path, so its location name with the prefix "memory:" takes that
  // place in the key.
  const AssetPath memory{vsd::mesh::MemoryLocation{"cube"}, std::nullopt};
  load.in_file_meshes[memory] = {in_file("cube", box_mesh(), "paint")};
  load.mesh_sources = {source(memory, "cube")};
  const auto cooked = cook(std::move(load));
  ASSERT_TRUE(cooked);
  EXPECT_TRUE(cooked->metadata.materials.contains("memory:cube#paint"));

  std::vector<float> progress;
  // With nothing to load and no geoms, cooking succeeds with empty results and never calls the
  // progress callback.
  const auto empty = tarvensim_hl::vsd2model::cook_mesh_assets(
      {}, {}, {}, [&](const tarvensim_hl::vsd2model::CompileProgress& p) { progress.push_back(p.progress); });
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->canonical.meshes.empty());
  EXPECT_TRUE(empty->artifacts.instances.empty());
  EXPECT_TRUE(progress.empty());
}

TEST(CookMeshAssets, Errors) {
  struct Case {
    AssetLoadOutput load;
    vsd::multibody::hierarchy::Hierarchy hierarchy;
    std::string message;
  };
  std::vector<Case> cases(3);
  cases[0].load.mesh_sources = {source(file("/m/gone.obj"), "gone")};
  cases[0].message = "Mesh not found in assets: /m/gone.obj";
  cases[1].load.in_file_meshes[file("/m/a.obj")] = {in_file("lid", box_mesh())};
  // "lid" exists, so only the other two are reported, and in sorted order: bolt before hinge,
  // although they are written the other way round here.
  cases[1].load.mesh_sources = {source(file("/m/a.obj"), "a", {"lid", "hinge", "bolt"})};
  cases[1].message = "mesh source \"a\" references missing in-file meshes: {\"bolt\", \"hinge\"}";
  Geometry nameless;
  nameless.shape = ShapeType::Sdf;
  // The load is empty here, so the failure comes from the geom, which asks for an SDF without
  // naming a mesh.
  cases[2].hierarchy.geoms = {nameless};
  cases[2].message = "Mesh cooking failed: mesh path is not specified";
  for (Case& c : cases) {
    // The load is moved out of the case, so a case can be cooked once; its message stays usable
    // for the checks below.
    const auto cooked = cook(std::move(c.load), c.hierarchy);
    ASSERT_FALSE(cooked) << c.message;
    EXPECT_EQ(cooked.error().message(), c.message);
  }
}

TEST(MeshModelSet, SourcesAndTheirMaterialMeshes) {
  AssetLoadOutput load;
  load.in_file_meshes[file("/m/r.obj")] = {in_file("a", box_mesh(1), "steel"), in_file("b", box_mesh(2))};
  load.mesh_sources = {source(file("/m/r.obj"), "r")};
  auto cooked = cook(std::move(load));
  ASSERT_TRUE(cooked);
  // No mesh is bound to "gold"; it is added by hand so that it can be reached only by asking for
  // it by name.
  cooked->metadata.materials["gold"].name = "gold";
  // The set takes over both parts of the cooked result, so cooked must not be read after this.
  const tarvensim_hl::asset::MeshModelSet set(std::move(cooked->canonical), std::move(cooked->metadata));

  EXPECT_EQ(set.mesh_source("nope").error(), "mesh asset \"nope\" not loaded");
  const auto r = set.mesh_source("r");
  ASSERT_TRUE(r);
  // Without a material name each mesh keeps its own binding: "a" has steel, while "b" has none and
  // yields a null pointer instead of an error.
  const auto own = r->iter_material_meshes(std::nullopt);
  ASSERT_TRUE(own);
  ASSERT_EQ(own->size(), 2u);
  EXPECT_EQ((*own)[0].material->name, "steel");
  EXPECT_EQ((*own)[1].material, nullptr);
  EXPECT_EQ((*own)[1].mesh->bounds.max, Eigen::Vector3f(2, 2, 2));
  // A given name replaces the bindings for all meshes of the source, including the one that had no
  // material.
  const auto gold = r->iter_material_meshes("gold");
  ASSERT_TRUE(gold);
  for (const auto& item : *gold) EXPECT_EQ(item.material->name, "gold");
  EXPECT_EQ(r->iter_material_meshes("lead").error(), "material \"lead\" is referenced but not defined");

  // A copy, because the set above is const. Erasing the entry of mesh 1 makes its binding missing,
  // which must fail, unlike a binding that is present but empty.
  tarvensim_hl::asset::MeshModelSet unbound = set;
  unbound.metadata.bindings.erase(1);
  EXPECT_EQ(unbound.mesh_source("r")->iter_material_meshes(std::nullopt).error(), "material binding missing for mesh 1");
}

vsd::World world_with_policies() {
  vsd::World world;
  const std::pair<std::string, MeshCollisionCookPolicy> assets[] = {
      {"plain", MeshCollisionCookPolicy::Default},
      {"parts", MeshCollisionCookPolicy::ConvexDecomposition},
      {"field", MeshCollisionCookPolicy::Sdf}};
  for (const auto& [name, policy] : assets) {
    vsd::mesh::MeshAsset asset;
    // The three assets share one shape, so differences in the compiled result come from the policy
    // and the geom scale.
    asset.source = vsd::mesh::MeshBuffer{tetrahedron()};
    asset.collision_cooking = policy;
    // An ASSERT would return without a value, which does not compile in a function that returns a
    // World.
    EXPECT_TRUE(world.assets.add_mesh(name, asset));
  }
  auto geom = [](std::string mesh, ShapeType shape, std::optional<Eigen::Vector3f> scale, Eigen::Vector3f at) {
    Geometry g;
    g.shape = shape;
    g.mesh = std::move(mesh);
    g.mesh_scale = scale;
    g.position = at;
    return g;
  };
  // Geoms 0 and 3 use the same mesh without a scale and can share a hull. Geom 1 has a scale of 2
  // and needs a hull of its own, and geom 2 asks for an SDF.
  world.hierarchy.geoms = {geom("plain", ShapeType::Mesh, std::nullopt, {0, 0, 0}),
                           geom("parts", ShapeType::Mesh, Eigen::Vector3f(2, 2, 2), {5, 0, 0}),
                           geom("field", ShapeType::Sdf, std::nullopt, {0, 5, 0}),
                           geom("plain", ShapeType::Mesh, std::nullopt, {0, 0, 5})};
  return world;
}

TEST(CompileWorld, MeshGeomsOfEveryPolicyGetCookedColliders) {
  std::vector<std::pair<std::string, float>> progress;
  // Only "parts" asks for a decomposition, so the other two assets add nothing to the recorded
  // progress.
  const auto model = tarvensim_hl::vsd2model::compile_world(
      world_with_policies(), {},
      [&](const tarvensim_hl::vsd2model::CompileProgress& p) { progress.emplace_back(p.stage, p.progress); });
  ASSERT_TRUE(model) << model.error().message();
  // One decomposition request: 0 then 1.
  EXPECT_EQ(progress, (std::vector<std::pair<std::string, float>>{{"coacd", 0.0f}, {"coacd", 1.0f}}));

  const auto& hulls = model->store().get<tarvensim_core::model::asset::convex::RuntimeConvexHullIndex>();
  // Three convex colliders but two hulls. The scale is part of the hull, so the second one reaches
  // 2 where the tetrahedron reaches 1.
  ASSERT_EQ(hulls.bounds.size(), 2u);
  EXPECT_EQ(hulls.bounds[0].max, Eigen::Vector3f(1, 1, 1));
  EXPECT_EQ(hulls.bounds[1].max, Eigen::Vector3f(2, 2, 2));
  const auto& sdf = model->store().get<tarvensim_core::model::asset::sdf::RuntimeSdfOctreeBounds>();
  ASSERT_EQ(sdf.bounds.size(), 1u);
  EXPECT_EQ(sdf.bounds[0].max, Eigen::Vector3f(1, 1, 1));

  const auto& colliders = model->store().get<tarvensim_core::model::scene::LowPhyScene>().colliders;
  ASSERT_EQ(colliders.size(), 4u);
  const std::vector<Shape::Variant> expected{Shape::ConvexHull{0}, Shape::ConvexHull{1}, Shape::Sdf{0},
                                             Shape::ConvexHull{0}};
  // Comparing the variant index shows only which kind of shape a collider has; the ids are checked
  // separately below.
  for (std::size_t i = 0; i < colliders.size(); ++i) {
    EXPECT_EQ(colliders[i].shape.value.index(), expected[i].index()) << i;
  }
  EXPECT_EQ(std::get<Shape::ConvexHull>(colliders[1].shape.value).id, 1u);
  EXPECT_EQ(std::get<Shape::ConvexHull>(colliders[3].shape.value).id, 0u);
  // The hull is shared but the placement is not: this collider carries the position of its own
  // geom.
  EXPECT_EQ(colliders[3].translation, Eigen::Vector3f(0, 0, 5));
  EXPECT_TRUE(model->store().contains<tarvensim_hl::asset::MeshModelSet>());
}

TEST(CompileWorld, SourceRotationAndPositionPlaceTheColliders) {
  vsd::World world;
  vsd::mesh::MeshAsset asset;
  asset.source = vsd::mesh::MeshBuffer{box_mesh()};
  // The quarter turn takes x to y, so its inverse takes (1, 0, 0) to (0, −1, 0).
  const Eigen::Quaternionf quarter(Eigen::AngleAxisf(static_cast<float>(M_PI) / 2, Eigen::Vector3f::UnitZ()));
  asset.transform.rotation = quarter;
  asset.transform.position = Eigen::Vector3f(1, 0, 0);
  ASSERT_TRUE(world.assets.add_mesh("box", asset));
  Geometry g;
  g.shape = ShapeType::Mesh;
  g.mesh = "box";
  g.position = Eigen::Vector3f(0, 0, 2);
  world.hierarchy.geoms = {g};
  const auto model = tarvensim_hl::vsd2model::compile_world(world);
  ASSERT_TRUE(model) << model.error().message();
  const auto& collider = model->store().get<tarvensim_core::model::scene::LowPhyScene>().colliders.at(0);
  // Vertices are given relative to the source's pose: x = q⁻¹(v − p), so the collider
  // turns by q⁻¹ and sits at (0, 0, 2) − q⁻¹(1, 0, 0) = (0, 1, 2).
  EXPECT_TRUE(collider.rotation.isApprox(quarter.conjugate()));
  // isApprox measures the error against the length of the whole vector, so rounding in the zero x
  // component does no harm.
  EXPECT_TRUE(collider.translation.isApprox(Eigen::Vector3f(0, 1, 2))) << collider.translation.transpose();
}

// x = s ⊙ q⁻¹(v − p) for any scale: where the turn maps axes scaled alike onto each
// other the cooked s ⊙ v is turned rigidly, otherwise (a shear) the mesh is cooked
// already turned and moved. Either way the collider covers the placed box.
TEST(CompileWorld, SourceRotationWithAnyScalePlacesTheColliders) {
  const Eigen::Quaternionf quarter(Eigen::AngleAxisf(static_cast<float>(M_PI) / 2, Eigen::Vector3f::UnitZ()));
  struct Case {
    std::optional<Eigen::Vector3f> asset_scale;
    std::optional<Eigen::Vector3f> mesh_scale;
    Eigen::Vector3f scale;  // both together
  };
  // The quarter turn swaps x and y, so the case depends on whether their scales agree. (2, 2, 3)
  // keeps the turn rigid, while (2, 1, 1) and (1, 3, 1) shear. In the last case neither scale
  // agrees alone, but the product (2·1, 1·2, 1·0.5) = (2, 2, 0.5) does, so the two must be judged
  // together.
  const Case cases[] = {
      {Eigen::Vector3f(2, 2, 3), std::nullopt, {2, 2, 3}},
      {Eigen::Vector3f(2, 1, 1), std::nullopt, {2, 1, 1}},
      {std::nullopt, Eigen::Vector3f(1, 3, 1), {1, 3, 1}},
      {Eigen::Vector3f(2, 1, 1), Eigen::Vector3f(1, 2, 0.5f), {2, 2, 0.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "scale " << c.scale.transpose());
    vsd::World world;
    vsd::mesh::MeshAsset asset;
    asset.source = vsd::mesh::MeshBuffer{box_mesh()};
    asset.transform.rotation = quarter;
    asset.transform.position = Eigen::Vector3f(1, 0, 0);
    asset.transform.scale = c.asset_scale;
    ASSERT_TRUE(world.assets.add_mesh("box", asset));
    Geometry g;
    g.shape = ShapeType::Mesh;
    g.mesh = "box";
    g.mesh_scale = c.mesh_scale;
    g.position = Eigen::Vector3f(0, 0, 2);
    world.hierarchy.geoms = {g};
    const auto model = tarvensim_hl::vsd2model::compile_world(world);
    ASSERT_TRUE(model) << model.error().message();
    const auto& colliders = model->store().get<tarvensim_core::model::scene::LowPhyScene>().colliders;
    // A single collider is expected whichever way the mesh was cooked. Its bound is compared
    // instead of its rotation and translation, because those may differ between the two ways.
    ASSERT_EQ(colliders.size(), 1u);
    // The unit box less (1, 0, 0), turned back a quarter, is the unit box again.
    const auto box = colliders[0].compute_local_bound(*model);
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->min.isApprox(Eigen::Vector3f(0, 0, 2), 1e-5f)) << box->min.transpose();
    // The box starts at the origin, so the scale stretches only its far corner: (2, 2, 3) ends at
    // (2, 2, 5) after the geom's lift by 2.
    EXPECT_TRUE(box->max.isApprox(c.scale + Eigen::Vector3f(0, 0, 2), 1e-5f)) << box->max.transpose();
  }
}

}  // namespace
