/*
 * Drives the builder that turns scene descriptors into render materials, plane meshes and
 * per-world bindings, and inspects the assets it leaves in the asset server. The fixture owns the
 * descriptor set and creates a builder for a chosen number of worlds; a test must do that before
 * it asks for a handle. Materials are first looked up or derived, then bound as one shared handle
 * or as one handle per world. Tests mostly compare asset ids to tell sharing from copying, and
 * read the stored material for its values.
 */
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/render_asset_app.hpp"
#include "tarven_log_testing/log_capture.hpp"
#include "tarvenapp/io/render/render_assets_builder.hpp"

namespace tarvenapp::io::render {
namespace {

using app_framework::pbr::AlphaMode;
using app_framework::pbr::StandardMaterial;
using app_framework::render::LinearRgba;
using render_toolkit::scene::MaterialBinding;
namespace vsd = velkora_scene_descriptor::visuals;
using Uv = Eigen::Matrix<float, 2, 3>;

Color rgba(float r, float g, float b, float a) { return Color{{r, g, b, a}}; }

/// [M | t] of a UV transform.
Uv uv(float m00, float m11, float tx, float ty) { return (Uv() << m00, 0, tx, 0, m11, ty).finished(); }

/// Descriptor materials: "red" (roughness 0.3), "tiled" (uniformly scaled, repeat (2, 3),
/// offset (0.1, 0.2)), "screen" (the same UV on the per-world atlas "atlas") and
/// "monitor" (on the shared run-time texture "panel").
tarvensim_hl::asset::MeshModelSet described_materials() {
  // The four materials differ in just the properties that steer the builder: a plain colour,
  // uniform scaling, and the two kinds of run-time texture.
  tarvensim_hl::asset::MeshModelMetadata metadata;
  vsd::Material red;
  red.color.rgba = {1, 0, 0, 1};
  red.roughness = 0.3f;
  vsd::Material tiled;
  tiled.tex_uniform = true;
  tiled.tex_repeat = {2, 3};
  tiled.tex_translation = {0.1f, 0.2f};
  // Copied from "tiled" before the texture name is set, so it has the same repeat and offset, and
  // the atlas tiling can be checked on top of a UV transform that is not the identity.
  vsd::Material screen = tiled;
  screen.texture_name = "atlas";
  vsd::Material monitor;
  monitor.texture_name = "panel";
  metadata.materials = {{"red", red}, {"tiled", tiled}, {"screen", screen}, {"monitor", monitor}};
  vsd::Texture atlas;
  // The two textures differ only in per_instance, which decides whether a material using them
  // needs a tile for each world.
  atlas.source = vsd::TextureDynamic{{.width = 8, .height = 8, .channels = 4, .per_instance = true}};
  vsd::Texture panel;
  panel.source = vsd::TextureDynamic{{.width = 8, .height = 8, .channels = 4, .per_instance = false}};
  metadata.textures = {{"atlas", atlas}, {"panel", panel}};
  return {{}, std::move(metadata)};
}

// The builder is declared last, so it is destroyed before the app and the descriptor sets it was
// constructed from.
class RenderAssetsBuilderTest : public ::testing::Test {
protected:
  RenderAssetsBuilder& make(std::uint32_t world_count) {
    // Calling this again destroys the previous builder with its caches and bundles, but the asset
    // server and the descriptors stay. Tests that loop over cases use it to start each one afresh.
    builder.emplace(assets.server(), mesh_set, hfields, *app_framework::asset::AssetPath::parse("scene.json"),
                    world_count, false);
    return *builder;
  }
  BoxedHandle handle(const std::optional<std::string>& name, const std::optional<Color>& color) {
    auto got = builder->get_material_handle(name, color);
    if (!got) ADD_FAILURE() << got.error().message();
    return std::move(*got);
  }
  // Throws std::bad_variant_access if the binding is per world, so using it also checks that the
  // binding is a shared one.
  const BoxedHandle& shared(const MaterialBinding& binding) {
    return std::get<MaterialBinding::Shared>(binding.value()).handle;
  }

  tarvenapp_test::RenderAssetApp assets;
  tarvensim_hl::asset::MeshModelSet mesh_set = described_materials();
  tarven_utils::asset::AssetSet<tarvensim_core::model::hfield::HField> hfields;
  std::optional<RenderAssetsBuilder> builder;
};

// Covers rounding and the edges of the range: 0.5 · 255 = 127.5 rounds up to 128, and 0.999 · 255
// ≈ 254.7 rounds to 255. Values outside 0 to 1 are clamped, and NaN must become 0.
TEST(Srgb8, RoundsClampedComponents) {
  EXPECT_EQ(srgb8(rgba(0.5f, 1.0f, 0.2f, 0.0f)), (std::array<std::uint8_t, 4>{128, 255, 51, 0}));
  EXPECT_EQ(srgb8(rgba(-0.1f, 1.5f, std::numeric_limits<float>::quiet_NaN(), 0.999f)),
            (std::array<std::uint8_t, 4>{0, 255, 0, 255}));
}

// Colours are compared after rounding to eight bits, so nearly equal ones share an asset. The name
// counts too, and so does whether a colour was given at all.
TEST_F(RenderAssetsBuilderTest, EqualNameAndEightBitColourShareOneMaterial) {
  make(1);
  struct Case {
    std::optional<std::string> name;
    std::optional<Color> color;
    /// Calls of one group get one asset; groups get different ones.
    const char* group;
  };
  const Color red = rgba(1, 0, 0, 1);
  // Order matters within a group, as the first call creates the asset. The green of 0.999 rounds
  // to 255 like the green of 1 and so gets the material made with exactly 1. "red" without a
  // colour and "red" with an equal colour look alike but are still two assets.
  const std::vector<Case> cases{
      {std::nullopt, std::nullopt, "default"},
      {std::nullopt, std::nullopt, "default"},
      {std::nullopt, rgba(0, 1, 0, 1), "green"},
      {std::nullopt, rgba(0, 0.999f, 0, 1), "green"},
      {std::nullopt, red, "plain red"},
      {"red", std::nullopt, "red"},
      {"red", std::nullopt, "red"},
      {"red", red, "red opaque"},
      {"red", rgba(1, 0, 0, 1), "red opaque"},
      {"red", rgba(1, 0, 0, 0.5f), "red blended"},
  };
  struct Expected {
    LinearRgba color;
    float roughness;
    AlphaMode::Kind alpha;
    std::optional<std::string> display_name;
  };
  const std::map<std::string, Expected> expected{
      {"default", {LinearRgba::from_srgba({0.5f, 0.5f, 0.5f, 1}), 0.5f, AlphaMode::Kind::Opaque, std::nullopt}},
      {"green", {{0, 1, 0, 1}, 0.5f, AlphaMode::Kind::Opaque, std::nullopt}},
      {"plain red", {{1, 0, 0, 1}, 0.5f, AlphaMode::Kind::Opaque, std::nullopt}},
      {"red", {{1, 0, 0, 1}, 0.3f, AlphaMode::Kind::Opaque, "red"}},
      {"red opaque", {{1, 0, 0, 1}, 0.3f, AlphaMode::Kind::Opaque, "red"}},
      {"red blended", {{1, 0, 0, 0.5f}, 0.3f, AlphaMode::Kind::Blend, "red"}},
  };
  std::map<std::string, app_framework::asset::UntypedAssetId> ids;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group);
    const BoxedHandle got = handle(c.name, c.color);
    // emplace leaves an existing entry alone, so id refers to the group's first asset and later
    // calls are compared with that one.
    auto [id, first] = ids.emplace(c.group, got->id());
    EXPECT_EQ(id->second, got->id()) << "one asset per group";
    const StandardMaterial material = assets.material(*got);
    const Expected& e = expected.at(c.group);
    EXPECT_EQ(material.base_color, e.color);
    EXPECT_FLOAT_EQ(material.perceptual_roughness, e.roughness);
    EXPECT_EQ(material.alpha_mode.kind, e.alpha);
    const auto named = builder->material_names.find(got->id());
    // An unnamed material must have no entry in the name map, which is turned into nullopt for the
    // comparison.
    EXPECT_EQ(named == builder->material_names.end() ? std::nullopt : std::optional(named->second), e.display_name);
  }
  // The loop only shows that calls within a group agree. Six distinct ids for six groups show that
  // no two groups were merged.
  std::set<app_framework::asset::UntypedAssetId> distinct;
  for (const auto& [group, id] : ids) distinct.insert(id);
  EXPECT_EQ(distinct.size(), expected.size()) << "groups do not share";
}

// Such a material depends on the size of the geometry it is put on, so each call makes a fresh
// one, even for equal arguments.
TEST_F(RenderAssetsBuilderTest, UniformlyScaledMaterialsStretchTheirUvPerGeometry) {
  make(1);
  const Color red = rgba(1, 0, 0, 1);
  auto first = builder->material_postprocess("tiled", red, {4, 1});
  auto second = builder->material_postprocess("tiled", red, {4, 1});
  ASSERT_TRUE(first && second);
  EXPECT_NE((*first)->id(), (*second)->id()) << "not cached";
  const StandardMaterial material = assets.material(**first);
  // The repeat (2, 3) times the size (4, 1) gives a diagonal of (8, 3). Only the matrix part is
  // scaled; the offset stays (0.1, 0.2).
  EXPECT_TRUE(material.uv_transform.isApprox(uv(2 * 4, 3 * 1, 0.1f, 0.2f))) << "M·diag(4, 1), t kept";
  EXPECT_EQ(material.base_color, LinearRgba::from_srgba({0.5f, 0.5f, 0.5f, 1})) << "the colour is not applied";
  EXPECT_EQ(builder->material_names.at((*first)->id()), "tiled");

  // Materials without the switch, and no material, take the shared ones.
  auto plain = builder->material_postprocess("red", red, {4, 1});
  ASSERT_TRUE(plain);
  // Without uniform scaling the size is ignored, and the result is the same cached asset that a
  // direct request for this name and colour returns.
  EXPECT_EQ((*plain)->id(), handle("red", red)->id());
  auto none = builder->material_postprocess(std::nullopt, std::nullopt, {4, 1});
  ASSERT_TRUE(none);
  EXPECT_EQ((*none)->id(), builder->default_material->id());
}

TEST_F(RenderAssetsBuilderTest, PerWorldAtlasGivesEachWorldItsTile) {
  make(6);  // a 3 × 2 atlas
  BoxedHandle passed = handle("screen", std::nullopt);
  // The id is taken before the handle is moved into bind_material, as the moved-from handle must
  // not be read afterwards.
  const auto passed_id = passed->id();
  auto binding = builder->bind_material("screen", std::move(passed));
  ASSERT_TRUE(binding) << binding.error().message();
  const auto& tiles = std::get<MaterialBinding::PerWorld>(binding->value()).handles;
  ASSERT_EQ(tiles.size(), 6u);
  const Eigen::Matrix2f m = Eigen::Vector2f(2, 3).asDiagonal();
  const Eigen::Vector2f t(0.1f, 0.2f);
  struct Tile {
    int col, row;
  };
  // Worlds fill the atlas row by row: world 2 ends the first row and world 3 starts the second.
  const std::vector<Tile> expected{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}};
  for (std::size_t world = 0; world < tiles.size(); ++world) {
    SCOPED_TRACE(world);
    EXPECT_NE(tiles[world]->id(), passed_id) << "tiles start from the raw material";
    EXPECT_EQ(builder->material_names.at(tiles[world]->id()), "screen");
    const Uv got = assets.material(*tiles[world]).uv_transform;
    // The tile's corner passes through the material's own matrix before the offset is added. World
    // 4 is at column 1, row 1: (0.1 + 2 · 1/3, 0.2 + 3 · 1/2) ≈ (0.767, 1.7).
    const Eigen::Vector2f offset = t + m * Eigen::Vector2f(expected[world].col / 3.0f, expected[world].row / 2.0f);
    EXPECT_TRUE(got.col(2).isApprox(offset)) << got;
    // Each tile covers a third of the atlas in width and half in height, so the diagonal (2, 3)
    // shrinks to (2/3, 3/2) in every world.
    EXPECT_TRUE(got.leftCols<2>().isApprox(m * Eigen::Vector2f(1 / 3.0f, 1 / 2.0f).asDiagonal())) << got;
  }
}

TEST_F(RenderAssetsBuilderTest, OtherBindingsStayShared) {
  struct Case {
    const char* what;
    std::uint32_t world_count;
    std::optional<std::string> name;
  };
  // Each case lacks one condition for tiling: more than one world, a per-world texture, a texture
  // at all, or a material name. "screen" is the same material that is tiled for six worlds.
  for (const Case& c : {Case{"one world", 1, "screen"}, Case{"shared run-time texture", 6, "monitor"},
                        Case{"untextured", 6, "red"}, Case{"unnamed", 6, std::nullopt}}) {
    SCOPED_TRACE(c.what);
    make(c.world_count);
    BoxedHandle passed = handle(c.name, std::nullopt);
    const auto passed_id = passed->id();
    auto binding = builder->bind_material(c.name, std::move(passed));
    ASSERT_TRUE(binding);
    // The binding must carry the very handle that was passed in, not a copy of its material.
    EXPECT_EQ(shared(*binding)->id(), passed_id);
  }
}

TEST_F(RenderAssetsBuilderTest, PlanesGetTheirOwnMeshAndMaterial) {
  make(1);
  struct Case {
    const char* what;
    std::optional<std::string> name;
    std::optional<Color> color;
    float w, h;
    LinearRgba base_color;
    float roughness;
    Uv uv;
    AlphaMode::Kind alpha;
  };
  // Named planes are fully rough whatever their descriptor says: "red" has 0.3 but is expected at
  // 1. Unnamed ones keep 0.5, and without a colour they are white, not the grey of the default
  // material. For "tiled" the repeat (2, 3) times the size (3, 2) gives (6, 6). An alpha of 0.5
  // switches to blending.
  const std::vector<Case> cases{
      {"named, fully rough", "red", std::nullopt, 1, 2, {1, 0, 0, 1}, 1.0f, uv(1, 1, 0, 0), AlphaMode::Kind::Opaque},
      {"uniform texture", "tiled", std::nullopt, 3, 2, LinearRgba::from_srgba({0.5f, 0.5f, 0.5f, 1}), 1.0f,
       uv(2 * 3, 3 * 2, 0.1f, 0.2f), AlphaMode::Kind::Opaque},
      {"unnamed is white", std::nullopt, std::nullopt, 1, 1, {1, 1, 1, 1}, 0.5f, uv(1, 1, 0, 0),
       AlphaMode::Kind::Opaque},
      {"coloured", std::nullopt, rgba(0, 0, 1, 0.5f), 1, 1, {0, 0, 1, 0.5f}, 0.5f, uv(1, 1, 0, 0),
       AlphaMode::Kind::Blend},
  };
  std::set<app_framework::asset::UntypedAssetId> meshes, materials;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(builder->add_plane(c.name, c.color, c.w, c.h));
    // add_plane returns no handle; it appends its result to bundles, so the newest plane is the
    // last entry.
    const RenderMeshBundles& bundle = builder->bundles.back();
    EXPECT_EQ(bundle.transform, app_framework::transform::Transform{});
    ASSERT_EQ(bundle.parts.size(), 1u);
    const BoxedHandle& material_handle = shared(bundle.parts[0].material);
    meshes.insert(app_framework::asset::UntypedAssetId::of(bundle.parts[0].mesh.id()));
    materials.insert(material_handle->id());
    const StandardMaterial material = assets.material(*material_handle);
    EXPECT_EQ(material.base_color, c.base_color);
    EXPECT_FLOAT_EQ(material.perceptual_roughness, c.roughness);
    EXPECT_TRUE(material.uv_transform.isApprox(c.uv)) << material.uv_transform;
    EXPECT_EQ(material.alpha_mode.kind, c.alpha);
    const app_framework::mesh::Mesh mesh = assets.mesh(bundle.parts[0].mesh);
    const auto box = mesh.compute_aabb();
    ASSERT_TRUE(box);
    // w and h are half extents, so a plane of (1, 2) measures 2 by 4. The zero along Y shows that
    // it is flat.
    EXPECT_TRUE(box->half_extents.isApprox(Eigen::Vector3f(c.w, 0, c.h))) << "normal +Y, extents (w, h) along X, Z";
    EXPECT_EQ(mesh.tangents.size(), mesh.positions.size());
  }
  EXPECT_EQ(builder->bundles.size(), cases.size());
  // Distinct ids for every case show that planes share neither meshes nor materials.
  EXPECT_EQ(meshes.size(), cases.size());
  EXPECT_EQ(materials.size(), cases.size());
}

TEST_F(RenderAssetsBuilderTest, MissingMaterialsAreErrors) {
  using Result = std::expected<void, RenderAssetsError>;
  // Drops the handle or binding of a successful call and keeps only the error, so calls with
  // different result types fit the one function type in Case.
  const auto discard = [](auto got) -> Result {
    if (!got) return std::unexpected(got.error());
    return {};
  };
  const Color red = rgba(1, 0, 0, 1);
  struct Case {
    const char* what;
    std::uint32_t world_count;
    /// A raw material taken away before the call (its descriptor stays).
    std::optional<std::string> without_raw;
    std::function<Result(RenderAssetsBuilder&)> call;
    std::string message;
    bool warns_undescribed;
  };
  // The wording differs with the path taken, so each message shows which lookup failed. "tiled"
  // and "screen" are still described but have lost their raw material, which makes them fail at a
  // later step than "ghost", which was never described.
  const std::vector<Case> cases{
      {"named, uncoloured", 1, std::nullopt,
       [&](auto& b) { return discard(b.get_material_handle("ghost", std::nullopt)); },
       "Material ghost not found in asset's materials", false},
      {"named, coloured", 1, std::nullopt, [&](auto& b) { return discard(b.get_material_handle("ghost", red)); },
       "Material ghost not found", false},
      {"post-processed, coloured", 1, std::nullopt,
       [&](auto& b) { return discard(b.material_postprocess("ghost", red, {1, 1})); }, "Material ghost not found",
       true},
      {"post-processed, uncoloured", 1, std::nullopt,
       [&](auto& b) { return discard(b.material_postprocess("ghost", std::nullopt, {1, 1})); },
       "Material ghost not found in asset's materials", true},
      {"uniformly scaled", 1, "tiled", [&](auto& b) { return discard(b.material_postprocess("tiled", red, {2, 2})); },
       "Material tiled not found in assets", false},
      {"plane", 1, std::nullopt, [&](auto& b) { return b.add_plane("ghost", std::nullopt, 1, 1); },
       "Material ghost not found in assets", false},
      {"per-world", 6, "screen",
       [&](auto& b) { return discard(b.bind_material("screen", b.default_material->clone())); },
       "Material screen not found in raw_materials for per-world binding", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new builder for each case restores the raw materials that an earlier case erased.
    make(c.world_count);
    if (c.without_raw) builder->raw_materials.erase(*c.without_raw);
    // Created anew for each case, so a warning logged by one call cannot satisfy the check of
    // another.
    const tarven_log_testing::LogCapture log;
    const Result got = c.call(*builder);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().message(), c.message);
    // Only post-processing looks the name up among the descriptors first and warns when it is
    // absent; the direct lookup and the plane report the error alone.
    EXPECT_EQ(log.text().find("material : ghost is not found in vsd_assets!") != std::string::npos,
              c.warns_undescribed)
        << log.text();
    // A failed call must not leave a half-built entry behind, which matters most for add_plane,
    // the one call here that appends to bundles on success.
    EXPECT_TRUE(builder->bundles.empty());
  }
}

}  // namespace
}  // namespace tarvenapp::io::render
