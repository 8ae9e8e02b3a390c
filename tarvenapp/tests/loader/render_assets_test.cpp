/*
 * Tests create_render_assets on small compiled scenes and checks the mesh bundles, materials and
 * name tables it returns. A test writes geometries as JSON text with geom, wraps them with scene,
 * which supplies a fixed set of assets, and compiles the result into a Model. The fixture runs the
 * call against its own asset app and reads meshes and materials back from that app by handle.
 * Bundles are matched to geometries by index, so the order of the JSON items is the order of the
 * expectations. Tests of broken input edit the Model between compile and call.
 */
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <fmt/core.h>
#include <gtest/gtest.h>

#include "support/compiled_scene.hpp"
#include "support/render_asset_app.hpp"
#include "tarven_log_testing/log_capture.hpp"
#include "tarvenapp/loader/render_assets.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_core/query/query.hpp"
#include "tarvensim_hl/asset/mesh_model_set.hpp"
#include "tarvensim_hl/model/apparent/apparent_model.hpp"

namespace tarvenapp::loader {
namespace {

using app_framework::asset::UntypedAssetId;
using app_framework::pbr::AlphaMode;
using app_framework::pbr::StandardMaterial;
using app_framework::render::LinearRgba;
using render_toolkit::scene::MaterialBinding;
using tarvensim_core::model::Model;
using Uv = Eigen::Matrix<float, 2, 3>;

/// A tetrahedron with UVs, as a scene's mesh buffer.
constexpr const char* tetra = R"({"vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0], [0, 0, 1]],
  "triangles": [[0, 2, 1], [0, 1, 3], [0, 3, 2], [1, 2, 3]],
  "texcoord": [[0, 0], [1, 0], [0, 1], [1, 1]], "normal": null, "tangents": null, "name": "tetra"})";

/// A scene of the geometries `geoms` (a JSON list's items) over the assets: materials
/// "tiled" (uniformly scaled, repeat (2, 1)), "red", "bumpy" (a normal map) and "tv" (on
/// the run-time texture "screen"), "wall" (on the per-world atlas "feed"); mesh sources
/// of the tetrahedron without transform ("tetra"), scaled (0.5, 1, 2) ("scaled"), moved
/// by (1, 2, 3) ("moved"), turned a quarter about Z ("turned") and both ("placed"); a
/// 3 × 4 height field "hills".
std::string scene(const std::string& geoms) {
  // Doubled braces are fmt's escape for literal JSON braces; only {0}, the tetrahedron, and {1},
  // the geometry list, are replaced. The braces inside those two arguments need no doubling,
  // because fmt does not parse the text it inserts.
  return fmt::format(R"({{
  "name": "render_assets",
  "assets": {{
    "materials": {{
      "tiled": {{"name": "tiled", "tex_uniform": true, "tex_repeat": [2, 1]}},
      "red": {{"name": "red", "color": [1, 0, 0, 1], "roughness": 0.3}},
      "bumpy": {{"name": "bumpy", "layers": [{{"texture_name": "bumps", "role": "Normal"}}]}},
      "tv": {{"name": "tv", "texture_name": "screen"}},
      "wall": {{"name": "wall", "texture_name": "feed"}}
    }},
    "textures": {{
      "bumps": {{"source": {{"Flat": {{"rgb1": [0.5, 0.5, 1], "rgb2": [0, 0, 0], "width": 4, "height": 4,
                                     "mark": "None_", "markrgb": [0, 0, 0]}}}},
                "type_": "D2", "color_space": "Linear", "gen_mipmaps": false}},
      "screen": {{"source": {{"Dynamic": {{"width": 4, "height": 4, "channels": 4}}}}, "type_": "D2",
                 "color_space": "Srgb", "gen_mipmaps": false}},
      "feed": {{"source": {{"Dynamic": {{"width": 4, "height": 4, "channels": 4, "per_instance": true}}}},
               "type_": "D2", "color_space": "Srgb", "gen_mipmaps": false}}
    }},
    "meshes": {{
      "tetra": {{"source": {{"Buffer": {{"data": {0}}}}}}},
      "scaled": {{"source": {{"Buffer": {{"data": {0}}}}}, "transform": {{"scale": [0.5, 1, 2]}}}},
      "moved": {{"source": {{"Buffer": {{"data": {0}}}}}, "transform": {{"position": [1, 2, 3]}}}},
      "turned": {{"source": {{"Buffer": {{"data": {0}}}}}, "transform": {{"rotation": [0, 0, 0.70710677, 0.70710677]}}}},
      "placed": {{"source": {{"Buffer": {{"data": {0}}}}},
                 "transform": {{"position": [1, 2, 3], "rotation": [0, 0, 0.70710677, 0.70710677]}}}}
    }},
    "hfields": {{
      "hills": {{"ncol": 4, "nrow": 3, "size": [0.5, 0.25], "height_scale": 1,
                "source_type": {{"Buffer": {{"hfield": [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11], "name": "hills"}}}}}}
    }}
  }},
  "hierarchy": {{"geoms": [{1}]}}
}})",
                     tetra, geoms);
}

// One item for the geometry list. `extra` holds further JSON members without a leading comma,
// which is added here only when there are some: geom("Box", "") gives {"shape": "Box"}, since a
// trailing comma would not be valid JSON.
std::string geom(const std::string& shape, const std::string& extra) {
  return fmt::format(R"({{"shape": "{}"{}}})", shape, extra.empty() ? "" : ", " + extra);
}

// GoogleTest builds a new fixture for each TEST_F, so asset ids are comparable within a test but
// mean nothing across tests.
class CreateRenderAssets : public ::testing::Test {
protected:
  // Returns the error to the caller, for tests that expect one. The defaults, one world and no
  // simplification, are what most tests here want.
  std::expected<SceneRenderAssets, io::render::RenderAssetsError> create(const Model& model,
                                                                         std::uint32_t world_count = 1,
                                                                         bool simplify = false) {
    // The path is a constant that must parse, as the result is dereferenced without a check.
    return create_render_assets(model, assets.server(), simplify,
                                *app_framework::asset::AssetPath::parse("scenes/render_assets.json"), world_count);
  }
  // For tests that expect success: a failure faults with the error's own message, so the cause is
  // reported and an empty result is never dereferenced.
  SceneRenderAssets created(const Model& model, std::uint32_t world_count = 1) {
    auto got = create(model, world_count);
    if (!got) tarven_utils::fault(got.error().message());
    return std::move(*got);
  }
  // Expects one material for all worlds: std::get throws std::bad_variant_access on a binding that
  // holds one handle per world. The reference points at the handle the binding refers to, so the
  // bundle has to outlive its use.
  static const render_toolkit::shader::BoxedMaterialHandle& shared(const MaterialBinding& binding) {
    return *std::get<MaterialBinding::Shared>(binding.value()).handle;
  }
  // Reads the material of the first part only; at(0) throws on a bundle without parts, such as the
  // one left for a skipped mesh.
  StandardMaterial material(const io::render::RenderMeshBundles& bundle) {
    return assets.material(shared(bundle.parts.at(0).material));
  }
  // This and mesh_set give mutable access to data inside the model's store, so that a test can
  // alter it after the compile. The references are valid only as long as the model.
  static tarvensim_hl::model::apparent::ApparentModel& apparent(Model& model) {
    return tarvensim_core::query::query<tarvensim_hl::model::apparent::ApparentModel&>(model.store_mut());
  }
  static tarvensim_hl::asset::MeshModelSet& mesh_set(Model& model) {
    return tarvensim_core::query::query<tarvensim_hl::asset::MeshModelSet&>(model.store_mut());
  }

  // Owns the asset storage behind the handles that create returns; reading a mesh or material goes
  // through this same object.
  tarvenapp_test::RenderAssetApp assets;
};

// Sizes reach the picture in two ways. Boxes, spheres and ellipsoids use a unit mesh and carry
// their size in the bundle's scale, while capsules, cylinders and planes have it in their vertices
// and keep scale 1. The two expected columns of a case tell which way applies.
TEST_F(CreateRenderAssets, PrimitivesGetTheirMeshTransformAndTextureScale) {
  struct Case {
    const char* what;
    std::string geometry;
    /// The mesh's half extents and the bundle's scale.
    Eigen::Vector3f mesh_half_extents, scale;
    /// M of the material "tiled" (repeat (2, 1)) after its uniform texture scale.
    Eigen::Vector2f uv_diagonal;
    /// Coarser tessellations for batched views: round primitives only.
    std::size_t detail_levels;
  };
  // A null colour leaves the material as described, so the texture scale is read from "tiled"
  // itself and not from a coloured variant.
  const std::string tiled = R"("visual": {"material": "tiled", "color": null, "group": 0})";
  // The uv_diagonal entries are written as repeat times size factor. Boxes count full widths and
  // the others radii or half sizes, with factors below 1 raised to 1: the box of half sizes 0.25
  // and 3 gives max(0.5, 1) = 1 and 6, hence (2·1, 1·6). The capsule of radius 2 and half length 1
  // reaches 2 + 1 = 3 along Y, the axis of the round meshes.
  const std::vector<Case> cases{
      {"box", geom("Box", R"("size": [0.25, 3, 1], )" + tiled), {1, 1, 1}, {0.25f, 3, 1}, {2 * 1, 1 * 6}, 0},
      {"small sphere", geom("Sphere", R"("size": [0.3, 0, 0], )" + tiled), {1, 1, 1}, {0.3f, 0.3f, 0.3f},
       {2 * 1, 1 * 1}, 4},
      {"large sphere", geom("Sphere", R"("size": [2, 0, 0], )" + tiled), {1, 1, 1}, {2, 2, 2}, {2 * 2, 1 * 2}, 4},
      {"ellipsoid", geom("Ellipsoid", R"("size": [0.5, 3, 2], )" + tiled), {1, 1, 1}, {0.5f, 3, 2}, {2 * 1, 1 * 3}, 4},
      {"capsule", geom("Capsule", R"("size": [2, 1, 0], )" + tiled), {2, 3, 2}, {1, 1, 1}, {2 * 2, 1 * 2}, 5},
      {"cylinder", geom("Cylinder", R"("size": [0.5, 2, 0], )" + tiled), {0.5f, 2, 0.5f}, {1, 1, 1}, {2 * 1, 1 * 1}, 5},
      {"plane", geom("Plane", R"("size": [3, 2, 0.1], )" + tiled), {3, 0, 2}, {1, 1, 1}, {2 * 3, 1 * 2}, 0},
      {"infinite plane", geom("InfinitePlane", R"("size": [1, 1, 0.1], )" + tiled), {500, 0, 500}, {1, 1, 1},
       {2 * 500, 1 * 500}, 0},
  };
  // All cases go into one scene, so that the comparisons after the loop can look for meshes shared
  // between geometries.
  std::string geoms;
  for (const Case& c : cases) geoms += (geoms.empty() ? "" : ", ") + c.geometry;
  const Model model = tarvenapp_test::compile_scene(scene(geoms));
  const SceneRenderAssets out = created(model);
  // An assertion, not an expectation, because the loop indexes bundles by case number.
  ASSERT_EQ(out.bundles.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    const io::render::RenderMeshBundles& bundle = out.bundles[i];
    EXPECT_EQ(bundle.transform.translation, Eigen::Vector3f::Zero());
    EXPECT_EQ(bundle.transform.rotation.coeffs(), Eigen::Quaternionf::Identity().coeffs());
    EXPECT_TRUE(bundle.transform.scale.isApprox(c.scale)) << bundle.transform.scale.transpose();
    ASSERT_EQ(bundle.parts.size(), 1u);
    const app_framework::mesh::Mesh mesh = assets.mesh(bundle.parts[0].mesh);
    // The icosphere's vertices reach its radius only nearly along the axes.
    EXPECT_TRUE(mesh.compute_aabb()->half_extents.isApprox(c.mesh_half_extents, 1e-3f))
        << mesh.compute_aabb()->half_extents.transpose();
    // "tiled" has no normal map, yet a tangent is expected for each vertex of these primitives.
    EXPECT_EQ(mesh.tangents.size(), mesh.positions.size());
    ASSERT_EQ(mesh.detail_levels.size(), c.detail_levels);
    // A level replaces the full mesh in drawing, so it has to offer the same vertex attributes; a
    // level without tangents would have another layout key.
    for (const app_framework::mesh::DetailLevel& level : mesh.detail_levels)
      EXPECT_EQ(level.mesh.layout_key(), mesh.layout_key()) << "with tangents like the full mesh";
    // The left two columns are the linear part and the third is the offset. Comparing with a
    // diagonal matrix also rules out rotation and shear.
    const Uv uv = material(bundle).uv_transform;
    EXPECT_TRUE(uv.leftCols<2>().isApprox(Eigen::Matrix2f(c.uv_diagonal.asDiagonal()))) << uv;
  }
  // The indices follow the case table: 1 and 2 are the spheres, 3 the ellipsoid, 6 and 7 the
  // planes. Inserting a case before them shifts these numbers.
  EXPECT_EQ(out.bundles[1].parts[0].mesh.id(), out.bundles[2].parts[0].mesh.id()) << "spheres share the unit sphere";
  EXPECT_EQ(out.bundles[1].parts[0].mesh.id(), out.bundles[3].parts[0].mesh.id()) << "so do ellipsoids";
  // Planes keep their size in the vertices, so two sizes need two meshes.
  EXPECT_NE(out.bundles[6].parts[0].mesh.id(), out.bundles[7].parts[0].mesh.id());
}

// Six geometries, by index: 0 and 1 are equal red boxes, 2 is the half transparent one, 3 a box
// without a visual, 4 a plane with "red" and 5 a plane without a visual. A variant's identity
// comes from material name and colour together.
TEST_F(CreateRenderAssets, MaterialsFollowNameAndColour) {
  const std::string red = R"("visual": {"material": "red", "color": [1, 0, 0, 1], "group": 0})";
  const std::string see_through = R"("visual": {"material": "red", "color": [1, 0, 0, 0.5], "group": 0})";
  // Ends in a comma because a visual follows it; the box without a visual writes its size out
  // again without one.
  const std::string box = R"("size": [0.5, 0.5, 0.5], )";
  const Model model = tarvenapp_test::compile_scene(
      scene(geom("Box", box + red) + ", " + geom("Box", box + red) + ", " + geom("Box", box + see_through) + ", " +
            geom("Box", R"("size": [0.5, 0.5, 0.5])") + ", " +
            geom("Plane", R"("size": [1, 1, 0.1], "visual": {"material": "red", "color": null, "group": 0})") + ", " +
            geom("Plane", R"("size": [1, 1, 0.1])")));
  const SceneRenderAssets out = created(model);
  const auto id = [&](std::size_t i) { return shared(out.bundles[i].parts[0].material).id(); };
  EXPECT_EQ(id(0), id(1)) << "equal material and colour share one asset";
  EXPECT_NE(id(0), id(2));
  EXPECT_EQ(material(out.bundles[2]).alpha_mode.kind, AlphaMode::Kind::Blend) << "alpha 0.5 is blended";
  EXPECT_EQ(material(out.bundles[0]).alpha_mode.kind, AlphaMode::Kind::Opaque);
  // Base colours are stored linear, so the expected grey is converted from sRGB, where 0.5 becomes
  // about 0.214. White is 1 in both spaces and is written directly for the unnamed plane.
  EXPECT_EQ(material(out.bundles[3]).base_color, LinearRgba::from_srgba({0.5f, 0.5f, 0.5f, 1})) << "grey default";
  // The default material belongs to no material of the scene, so the name table has no entry for
  // it.
  EXPECT_EQ(out.material_names.count(id(3)), 0u);
  // "red" itself has roughness 0.3, which shows that the plane gets its own variant and does not
  // share the material of the boxes.
  EXPECT_FLOAT_EQ(material(out.bundles[4]).perceptual_roughness, 1.0f) << "a named plane is fully rough";
  EXPECT_EQ(material(out.bundles[5]).base_color, (LinearRgba{1, 1, 1, 1})) << "an unnamed plane is white";
  // Variants by colour or for planes still go by the name in the scene; at() throws if one was not
  // recorded.
  for (std::size_t i : {0u, 2u, 4u}) EXPECT_EQ(out.material_names.at(id(i)), "red");
}

// The 3 × 4 samples of "hills" make 2 · 3 = 6 cells of two triangles, thus 12 triangles and 36
// unshared corners. The field's extent is in the vertices and the transform stays the identity,
// whatever the geometry's own "size" says. Unlike the primitives above, the surface has no
// tangents.
TEST_F(CreateRenderAssets, HeightFieldsGetTheirSurface) {
  const Model model = tarvenapp_test::compile_scene(scene(geom("HField", R"("hfield": "hills", "size": [0, 0, 0.1])")));
  const SceneRenderAssets out = created(model);
  ASSERT_EQ(out.bundles.size(), 1u);
  EXPECT_EQ(out.bundles[0].transform, app_framework::transform::Transform{});
  const app_framework::mesh::Mesh mesh = assets.mesh(out.bundles[0].parts.at(0).mesh);
  EXPECT_EQ(mesh.positions.size(), 36u) << "36 corners of 12 triangles";
  EXPECT_EQ(mesh.normals.size(), 36u);
  EXPECT_TRUE(mesh.tangents.empty());
  EXPECT_EQ(material(out.bundles[0]).base_color, LinearRgba::from_srgba({0.5f, 0.5f, 0.5f, 1}));
}

// A vertex v of a source at position t and rotation q is drawn at s ⊙ q⁻¹(v − t): the
// bundle scales by s, turns by q⁻¹ and moves the mesh origin to s ⊙ q⁻¹(−t), where the
// compiled collider of the same geometry sits.
TEST_F(CreateRenderAssets, MeshSourcesAreDrawnWhereTheirCollidersAre) {
  struct Case {
    const char* mesh;
    /// The geometry's mesh scale: uniform for the turned sources, whose rotation the
    /// compiler would otherwise bake into their vertices.
    Eigen::Vector3f mesh_scale;
    // The expected bundle transform, worked out by hand from the formula above, so that bundle and
    // collider are not merely compared with each other.
    Eigen::Vector3f translation;
    Eigen::Quaternionf rotation;
    Eigen::Vector3f scale;
  };
  // acos(−1) / 2 is π/2. The scene's rotation [0, 0, 0.70710677, 0.70710677] is the same quarter
  // turn with the real part last.
  const Eigen::Quaternionf quarter(Eigen::AngleAxisf(std::acos(-1.0f) / 2, Eigen::Vector3f::UnitZ()));
  // "scaled" multiplies both scales: (2, 3, 4) ⊙ (0.5, 1, 2) = (2, 3, 8) taken per axis gives
  // 2·0.5 = 1, 3 and 8. "moved" puts the origin at (2, 3, 4) ⊙ (−1, −2, −3) = (−2, −6, −12).
  const std::vector<Case> cases{
      {"tetra", {2, 3, 4}, Eigen::Vector3f::Zero(), Eigen::Quaternionf::Identity(), {2, 3, 4}},
      {"scaled", {2, 3, 4}, Eigen::Vector3f::Zero(), Eigen::Quaternionf::Identity(), {2 * 0.5f, 3 * 1, 4 * 2}},
      {"moved", {2, 3, 4}, {-2, -6, -12}, Eigen::Quaternionf::Identity(), {2, 3, 4}},
      {"turned", {2, 2, 2}, Eigen::Vector3f::Zero(), quarter.conjugate(), {2, 2, 2}},
      // q⁻¹(−1, −2, −3) = (−2, 1, −3), doubled.
      {"placed", {2, 2, 2}, {-4, 2, -6}, quarter.conjugate(), {2, 2, 2}},
  };
  std::string geoms;
  for (const Case& c : cases) {
    geoms += (geoms.empty() ? "" : ", ") +
             geom("Mesh", fmt::format(R"("mesh": "{}", "mesh_scale": [{}, {}, {}])", c.mesh, c.mesh_scale.x(),
                                      c.mesh_scale.y(), c.mesh_scale.z()));
  }
  const Model model = tarvenapp_test::compile_scene(scene(geoms));
  const SceneRenderAssets out = created(model);
  // Colliders are expected in the order of the geometries, one for each, which the size check
  // below secures before they are indexed.
  const auto& colliders = model.store().get<tarvensim_core::model::scene::LowPhyScene>().colliders;
  ASSERT_EQ(out.bundles.size(), cases.size());
  ASSERT_EQ(colliders.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].mesh);
    const app_framework::transform::Transform& t = out.bundles[i].transform;
    // Measured by the length of the difference, because isApprox is relative and would accept
    // nothing but an exact zero where the expected translation is zero.
    EXPECT_LT((t.translation - cases[i].translation).norm(), 1e-6f) << t.translation.transpose();
    // Compares the coefficients, so q and −q count as different although they are the same
    // rotation.
    EXPECT_TRUE(t.rotation.isApprox(cases[i].rotation, 1e-6f)) << t.rotation.coeffs().transpose();
    EXPECT_TRUE(t.scale.isApprox(cases[i].scale));
    EXPECT_LT((t.translation - colliders[i].translation).norm(), 1e-6f) << colliders[i].translation.transpose();
    EXPECT_TRUE(t.rotation.isApprox(colliders[i].rotation, 1e-6f)) << colliders[i].rotation.coeffs().transpose();
    ASSERT_EQ(out.bundles[i].parts.size(), 1u);
    const app_framework::mesh::Mesh mesh = assets.mesh(out.bundles[i].parts[0].mesh);
    // The four source vertices stay shared between the faces, and 4 triangles give 12 indices.
    EXPECT_EQ(mesh.positions.size(), 4u);
    EXPECT_EQ(mesh.element_count(), 12u);
    EXPECT_TRUE(mesh.detail_levels.empty()) << "meshes from files have no detail levels";
  }
}

// Only the first geometry's material has a normal map. As both draw the same mesh asset, the
// tangents made for the first are there for the second too.
TEST_F(CreateRenderAssets, GeometriesOfOneMeshShareItsMeshesAndTangentChoice) {
  const Model model = tarvenapp_test::compile_scene(scene(
      geom("Mesh", R"("mesh": "tetra", "visual": {"material": "bumpy", "color": null, "group": 0})") + ", " +
      geom("Mesh", R"("mesh": "tetra")")));
  const SceneRenderAssets out = created(model);
  ASSERT_EQ(out.bundles.size(), 2u);
  const auto& first = out.bundles[0].parts.at(0).mesh;
  const auto& second = out.bundles[1].parts.at(0).mesh;
  EXPECT_EQ(first.id(), second.id());
  EXPECT_EQ(assets.mesh(second).tangents.size(), 4u) << "made with tangents for the normal map of the first";
  // The name tables are keyed by untyped ids, so a mesh id has to be converted before the lookup.
  const UntypedAssetId id = UntypedAssetId::of(first.id());
  // A mesh is named by its canonical submesh id in decimal, not by its name "tetra" in the scene.
  const std::uint64_t canonical =
      tarvensim_core::query::query<const tarvensim_hl::asset::MeshModelSet&>(model.store())
          .canonical.sources.at("tetra").submesh_ids.at(0);
  EXPECT_EQ(out.mesh_names.at(id), std::to_string(canonical));
  EXPECT_EQ(material(out.bundles[1]).base_color, LinearRgba::from_srgba({0.5f, 0.5f, 0.5f, 1}))
      << "a mesh without a bound material is drawn with the default";
}

// A source that is not loaded is only a warning and the call succeeds, in contrast to the cases of
// ErrorsEndTheCall. The empty bundle keeps later indices in step with the geometries.
TEST_F(CreateRenderAssets, AMissingMeshSourceLeavesAnEmptyBundleInItsPlace) {
  Model model = tarvenapp_test::compile_scene(
      scene(geom("Mesh", R"("mesh": "moved")") + ", " + geom("Box", R"("size": [1, 2, 3])")));
  // Done after the compile, which needs the source to build the geometry.
  mesh_set(model).canonical.sources.erase("moved");
  // Has to exist before the call, whose warning it records.
  const tarven_log_testing::LogCapture log;
  const SceneRenderAssets out = created(model);
  EXPECT_NE(log.text().find("warning|skipping render mesh \"moved\": mesh source is not loaded"), std::string::npos)
      << log.text();
  ASSERT_EQ(out.bundles.size(), 2u);
  EXPECT_TRUE(out.bundles[0].parts.empty());
  EXPECT_EQ(out.bundles[0].transform, app_framework::transform::Transform{});
  // Three different sizes, so this bundle cannot be mistaken for a default transform.
  EXPECT_EQ(out.bundles[1].transform.scale, Eigen::Vector3f(1, 2, 3)) << "the next geometry keeps its own bundle";
}

// Both boxes use "tv", once as described and once in blue, so the run-time texture "screen" must
// lead to two materials. This is the table through which a change of the texture finds the
// materials that show it.
TEST_F(CreateRenderAssets, TablesNameTexturesMaterialsAndMeshes) {
  const Model model = tarvenapp_test::compile_scene(scene(
      geom("Box", R"("size": [1, 1, 1], "visual": {"material": "tv", "color": null, "group": 0})") + ", " +
      geom("Box", R"("size": [1, 1, 1], "visual": {"material": "tv", "color": [0, 0, 1, 1], "group": 0})")));
  const tarven_log_testing::LogCapture log;
  const SceneRenderAssets out = created(model);
  // The five materials defined in the scene; the blue variant is not counted.
  EXPECT_NE(log.text().find("info|total 5 materials loaded."), std::string::npos) << log.text();
  ASSERT_TRUE(out.texture_table.contains("screen"));
  EXPECT_TRUE(out.named_textures.contains("bumps"));
  const UntypedAssetId screen = UntypedAssetId::of(out.texture_table.at("screen").image.id());
  const std::vector<UntypedAssetId>& on_screen = out.materials_by_texture.at(screen);
  // A set makes the lookup independent of the order of the list and folds repeated ids, so the
  // size below counts distinct materials.
  const std::set<UntypedAssetId> listed(on_screen.begin(), on_screen.end());
  for (std::size_t i : {0u, 1u}) {
    const UntypedAssetId id = shared(out.bundles[i].parts[0].material).id();
    EXPECT_TRUE(listed.contains(id)) << "box " << i;
    EXPECT_EQ(out.material_names.at(id), "tv");
  }
  EXPECT_EQ(listed.size(), 2u) << "the descriptor material and its blue variant";
}

// Six worlds share an atlas of 3 columns and 2 rows. A tile covers 1/3 × 1/2 of it, and the
// binding holds one material per world, differing in the UV offset.
TEST_F(CreateRenderAssets, PerWorldAtlasMaterialsBindOneTilePerWorld) {
  const Model model = tarvenapp_test::compile_scene(
      scene(geom("Box", R"("size": [1, 1, 1], "visual": {"material": "wall", "color": null, "group": 0})")));
  const SceneRenderAssets out = created(model, 6);
  const auto& tiles = std::get<MaterialBinding::PerWorld>(out.bundles.at(0).parts.at(0).material.value()).handles;
  ASSERT_EQ(tiles.size(), 6u);
  // Index 4, counted from zero, is row 1 and column 1, as 4 = 1·3 + 1, so its offset is (1/3,
  // 1/2). The matrix below is filled row by row: scale, 0, offset for U, then 0, scale, offset for
  // V.
  const Uv fourth = assets.material(*tiles[4]).uv_transform;
  EXPECT_TRUE(fourth.isApprox((Uv() << 1 / 3.0f, 0, 1 / 3.0f, 0, 1 / 2.0f, 1 / 2.0f).finished())) << fourth;
}

// Any of these defects makes the whole call return an error. The texts are compared in full and
// differ by path: an undefined material is worded differently for a mesh, a box, a coloured box
// and a plane.
TEST_F(CreateRenderAssets, ErrorsEndTheCall) {
  struct Case {
    const char* what;
    std::string geometry;
    /// Breaks what the compiler guarantees, after the compile.
    std::function<void(Model&)> damage;
    bool simplify;
    // A format string, in which {tetra} stands for the canonical id of that mesh, known only after
    // the compile. Literal braces would have to be doubled.
    std::string message;
  };
  // Each case compiles a scene of a single geometry, so index 0 is the one under test.
  const auto first_geometry = [](Model& model) -> velkora_scene_descriptor::multibody::geom::Geometry& {
    return apparent(model).geoms.at(0).geometry;
  };
  const std::vector<Case> cases{
      {"mesh without name", geom("Mesh", R"("mesh": "tetra")"), [&](Model& m) { first_geometry(m).mesh.reset(); },
       false, "mesh path is not specified"},
      {"sdf without name", geom("Mesh", R"("mesh": "tetra")"),
       [&](Model& m) {
         // A mesh geometry is compiled and then turned into an Sdf, which reaches the same check
         // for a missing name.
         first_geometry(m).shape = velkora_scene_descriptor::multibody::geom::ShapeType::Sdf;
         first_geometry(m).mesh.reset();
       },
       false, "mesh path is not specified"},
      {"height field without name", geom("HField", R"("hfield": "hills")"),
       [&](Model& m) { first_geometry(m).hfield.reset(); }, false, "hfield path is not specified"},
      {"unknown height field", geom("HField", R"("hfield": "hills")"),
       [&](Model& m) { first_geometry(m).hfield = "dunes"; }, false, "asset name not found"},
      {"mesh without binding", geom("Mesh", R"("mesh": "tetra")"),
       [&](Model& m) { mesh_set(m).metadata.bindings.clear(); }, false, "material binding missing for mesh {tetra}"},
      {"undefined override", geom("Mesh", R"("mesh": "tetra")"),
       [&](Model& m) { first_geometry(m).visual.material = "ghost"; }, false,
       "material \"ghost\" is referenced but not defined"},
      {"mesh without triangles", geom("Mesh", R"("mesh": "tetra")"),
       [&](Model& m) {
         // Clears all canonical meshes, which covers the one behind "tetra" without looking up its
         // id.
         for (auto& mesh : mesh_set(m).canonical.meshes) mesh.triangles.clear();
       },
       true, "canonical render mesh must have explicit triangles"},
      {"undefined material", geom("Box", R"("size": [1, 1, 1])"),
       [&](Model& m) { first_geometry(m).visual.material = "ghost"; }, false,
       "Material ghost not found in asset's materials"},
      {"undefined coloured material", geom("Box", R"("size": [1, 1, 1])"),
       [&](Model& m) {
         first_geometry(m).visual.material = "ghost";
         // With a colour set, the material is looked up on the path for coloured variants, which
         // has a shorter message.
         first_geometry(m).visual.color = velkora_scene_descriptor::visuals::Color{{1, 0, 0, 1}};
       },
       false, "Material ghost not found"},
      {"undefined plane material", geom("Plane", R"("size": [1, 1, 0.1])"),
       [&](Model& m) { first_geometry(m).visual.material = "ghost"; }, false, "Material ghost not found in assets"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Compiled anew for each case, so the damage of one does not carry over to the next.
    Model model = tarvenapp_test::compile_scene(scene(c.geometry));
    c.damage(model);
    auto got = create(model, 1, c.simplify);
    ASSERT_FALSE(got);
    // Works for boxes, planes and height fields too, because scene defines "tetra" whatever the
    // geometry is, and no damage above removes a source.
    const std::string tetra_id = std::to_string(mesh_set(model).canonical.sources.at("tetra").submesh_ids.at(0));
    // fmt::runtime is needed because the format string is not a compile-time constant. Messages
    // without {tetra} ignore the extra argument.
    EXPECT_EQ(got.error().message(), fmt::format(fmt::runtime(c.message), fmt::arg("tetra", tetra_id)));
  }
}

}  // namespace
}  // namespace tarvenapp::loader
