/*
 * Prepares the meshes, textures and materials that a scene's visuals share, and hands out material
 * handles on request. The constructor loads everything named in the mesh set and keeps an original
 * of each material; later calls clone an original, change its colour or uv transform and add the
 * result to the asset server. Plain and coloured materials are cached, while uv-scaled ones are
 * made afresh. bind_material then decides whether a visual uses one material in all worlds or one
 * per world, each showing its own atlas tile.
 */
#include "tarvenapp/io/render/render_assets_builder.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "app_framework/mesh/detail_levels.hpp"
#include "app_framework/mesh/primitives.hpp"
#include "app_framework/pbr/standard_material.hpp"
#include "app_framework/render/camera.hpp"
#include "render_toolkit/io/material.hpp"
#include "tarven_log/log.hpp"
#include "tarven_utils/fault.hpp"

namespace tarvenapp::io::render {

namespace {

using app_framework::pbr::AlphaMode;
using app_framework::pbr::StandardMaterial;
using app_framework::render::LinearRgba;
using render_toolkit::scene::MaterialBinding;
using render_toolkit::shader::BoxedMaterial;
using Kind = RenderAssetsError::Kind;

constexpr const char* log_target = "tarvenapp::io::render";

/// The colour as the material's base colour, blended when it is not fully opaque.
void apply_color(BoxedMaterial& material, const Color& color) {
  material.color_mut() = LinearRgba::from_srgba(color.rgba);
  material.alpha_mode_mut() = color.rgba[3] < 1.0f ? AlphaMode::blend() : AlphaMode::opaque();
}

/// M ← M·diag(sx, sy) in uv' = [M | t]·(u, v, 1).
void scale_uv(BoxedMaterial& material, float sx, float sy) {
  Eigen::Matrix<float, 2, 3>& uv = material.uv_transform_mut();
  // Only the two linear columns are scaled. The offset in the third column stays, so uv (0, 0)
  // still maps to the same texture point.
  uv.col(0) *= sx;
  uv.col(1) *= sy;
}

/// The atlas textures laid out with one tile per world. An atlas that fell back to one
/// shared image keeps its request flag but has a single tile, and is shared.
bool is_per_world_atlas(const render_toolkit::io::texture::DynamicTextureEntry& entry) {
  return entry.per_instance && entry.instance_count >= 2;
}

}  // namespace

app_framework::mesh::Mesh primitive_with_tangents(app_framework::mesh::Mesh mesh, const char* fault_text) {
  // Takes the mesh by value and changes that copy in place; failure is a fault with the caller's
  // text, not an error to handle.
  if (!mesh.generate_tangents()) tarven_utils::fault(fault_text);
  return mesh;
}

app_framework::mesh::Mesh primitive_with_levels(app_framework::mesh::Mesh mesh,
                                                std::vector<app_framework::mesh::DetailLevel> levels,
                                                const char* fault_text) {
  mesh = primitive_with_tangents(std::move(mesh), fault_text);
  // Each detail level is a mesh of its own, so it needs its own tangents as well as the full mesh.
  for (app_framework::mesh::DetailLevel& level : levels)
    level.mesh = primitive_with_tangents(std::move(level.mesh), fault_text);
  mesh.detail_levels = std::move(levels);
  return mesh;
}

std::array<std::uint8_t, 4> srgb8(const Color& color) {
  std::array<std::uint8_t, 4> out{};
  for (std::size_t i = 0; i < 4; ++i) {
    // NaN goes to 0, as a saturating conversion does.
    const float c = std::isnan(color.rgba[i]) ? 0.0f : std::clamp(color.rgba[i], 0.0f, 1.0f);
    // Rounds to the nearest step: 0.5 gives 127.5 and so 128. The clamp above keeps the result
    // within 0 to 255.
    out[i] = static_cast<std::uint8_t>(std::lround(c * 255.0f));
  }
  return out;
}

// The steps build on each other: textures are loaded before the materials that refer to them, the
// originals are stored before handles are made from them, and the atlas list needs the finished
// texture table. Failing to build the unit shapes is a fault.
RenderAssetsBuilder::RenderAssetsBuilder(
    app_framework::asset::AssetServer& asset_server, const tarvensim_hl::asset::MeshModelSet& mesh_set,
    const tarven_utils::asset::AssetSet<tarvensim_core::model::hfield::HField>& hfields,
    const app_framework::asset::AssetPath& base_path, std::uint32_t world_count, bool simplify)
    : mesh_set(mesh_set), hfields(hfields), asset_server(asset_server), world_count(world_count), simplify(simplify) {
  namespace mesh = app_framework::mesh;
  mesh::Mesh cube =
      primitive_with_tangents(mesh::cuboid(Eigen::Vector3f::Ones()), "Unit cube generates tangents failed.");
  constexpr std::uint32_t sphere_subdivisions = 5;
  std::expected<mesh::Mesh, mesh::MeshError> sphere = mesh::icosphere(1.0f, sphere_subdivisions);
  if (!sphere) tarven_utils::fault(sphere.error().message());
  *sphere = primitive_with_levels(std::move(*sphere), mesh::icosphere_detail_levels(1.0f, sphere_subdivisions),
                                  "Unit sphere generates tangents failed.");

  render_toolkit::io::texture::LoadedTextures loaded =
      render_toolkit::io::texture::load_textures(mesh_set.metadata.textures, asset_server, base_path, world_count);
  named_textures = std::move(loaded.handles);
  texture_table = std::move(loaded.dynamic_textures);
  pending_env = std::move(loaded.pending_env);

  for (auto& [name, material] :
       render_toolkit::io::material::create_materials(mesh_set.metadata.materials, named_textures)) {
    // raw_materials keeps the originals, from which the coloured, scaled and tiled variants are
    // cloned later.
    raw_materials.emplace(name, std::move(material));
  }
  for (const auto& [name, material] : raw_materials) {
    // A clone goes to the asset server, so the original remains here unchanged.
    BoxedHandle handle = add(material->clone());
    material_names.emplace(handle->id(), name);
    // Keyed without a colour, which is the key get_material_handle builds when it is given only a
    // name.
    material_cache.emplace(MaterialKey{name, std::nullopt}, std::move(handle));
  }
  TARVEN_LOG_INFO(log_target, "total {} materials loaded.", raw_materials.size());

  for (const auto& [name, material] : mesh_set.metadata.materials) {
    if (!material.texture_name) continue;
    auto entry = texture_table.find(*material.texture_name);
    // Records the materials whose texture has a tile per world; bind_material looks them up by
    // material name.
    if (entry != texture_table.end() && is_per_world_atlas(entry->second)) {
      per_world.emplace(name, *material.texture_name);
    }
  }

  // Mid-grey, for visuals that give neither a name nor a colour.
  default_material = add(render_toolkit::shader::make_boxed_material(
      StandardMaterial::from_color(LinearRgba::from_srgba({0.5f, 0.5f, 0.5f, 1.0f}))));
  unit_cube = add_mesh(std::move(cube));
  unit_sphere = add_mesh(std::move(*sphere));
}

std::expected<BoxedHandle, RenderAssetsError> RenderAssetsBuilder::get_material_handle(
    const std::optional<std::string>& name, const std::optional<Color>& color) {
  if (!name && !color) return default_material->clone();
  // Colours are compared in 8 bits, so 0.5 and 0.501 both become 128 and share one material, which
  // has the exact colour of whichever came first.
  const MaterialKey key{name, color ? std::optional(srgb8(*color)) : std::nullopt};
  if (auto cached = material_cache.find(key); cached != material_cache.end()) {
    // The cache keeps its own handle and the caller gets a clone.
    record_name(name, *cached->second);
    return cached->second->clone();
  }
  // Plain named materials were all cached by the constructor, so a miss without a colour means the
  // name is unknown. Here name must hold a value, as the case with neither returned above.
  if (!color) return std::unexpected(RenderAssetsError{Kind::MaterialNotInCache, *name});
  std::unique_ptr<BoxedMaterial> material;
  // A named material keeps its textures and other properties and has only its colour and alpha
  // mode replaced; an unnamed one starts from the defaults.
  if (name) {
    auto copy = raw_copy(*name, Kind::MaterialNotFound);
    if (!copy) return std::unexpected(copy.error());
    material = std::move(*copy);
  } else {
    material = render_toolkit::shader::make_boxed_material(StandardMaterial{});
  }
  apply_color(*material, *color);
  BoxedHandle handle = add(std::move(material));
  record_name(name, *handle);
  auto [entry, inserted] = material_cache.emplace(key, std::move(handle));
  return entry->second->clone();
}

std::expected<BoxedHandle, RenderAssetsError> RenderAssetsBuilder::material_postprocess(
    const std::optional<std::string>& name, const std::optional<Color>& color, const std::array<float, 2>& uv_scale) {
  // Without a name there is no described material, hence no uv scale to apply.
  if (!name) return get_material_handle(std::nullopt, color);
  const velkora_scene_descriptor::visuals::Material* described = descriptor_material(*name);
  if (!described) TARVEN_LOG_WARN(log_target, "material : {} is not found in vsd_assets!", *name);
  // Only materials with tex_uniform set depend on uv_scale; the others can use the cached path. An
  // undescribed name is merely a warning here, and get_material_handle decides whether it fails.
  if (!described || !described->tex_uniform) return get_material_handle(name, color);
  auto copy = raw_copy(*name, Kind::MaterialNotInAssets);
  if (!copy) return std::unexpected(copy.error());
  scale_uv(**copy, uv_scale[0], uv_scale[1]);
  // Added afresh on every call and not cached, because the uv scale is not part of MaterialKey.
  BoxedHandle handle = add(std::move(*copy));
  record_name(name, *handle);
  return handle;
}

std::expected<MaterialBinding, RenderAssetsError> RenderAssetsBuilder::bind_material(
    const std::optional<std::string>& name, BoxedHandle handle) {
  // Per-world atlases are found by material name, so an unnamed material is always shared.
  if (!name) return MaterialBinding::shared(std::move(handle));
  record_name(name, *handle);
  const auto atlas_name = per_world.find(*name);
  // With a single world, or without an atlas, there is nothing to tell apart and one shared
  // material is enough.
  if (atlas_name == per_world.end() || world_count <= 1) return MaterialBinding::shared(std::move(handle));
  const auto atlas = texture_table.find(atlas_name->second);
  if (atlas == texture_table.end()) return MaterialBinding::shared(std::move(handle));
  const std::uint32_t cols = atlas->second.atlas_cols;
  const std::uint32_t rows = atlas->second.atlas_rows;
  // Zero columns or rows would make the divisions and the remainder below invalid.
  if (cols == 0 || rows == 0) return MaterialBinding::shared(std::move(handle));

  auto tile_template = raw_copy(*name, Kind::PerWorldMaterialNotFound);
  if (!tile_template) return std::unexpected(tile_template.error());
  // Copied by value, so every world's tile is computed from the same starting transform.
  const Eigen::Matrix<float, 2, 3> uv = (*tile_template)->uv_transform_mut();
  const Eigen::Matrix2f m = uv.leftCols<2>();
  const Eigen::Vector2f t = uv.col(2);
  std::vector<BoxedHandle> tiles;
  tiles.reserve(world_count);
  for (std::uint32_t world = 0; world < world_count; ++world) {
    // Worlds fill the atlas row by row. With 2 columns and 2 rows, world 1 starts at (0.5, 0),
    // world 2 at (0, 0.5) and world 3 at (0.5, 0.5).
    const Eigen::Vector2f tile(static_cast<float>(world % cols) / static_cast<float>(cols),
                               static_cast<float>(world / cols) / static_cast<float>(rows));
    std::unique_ptr<BoxedMaterial> material = (*tile_template)->clone();
    Eigen::Matrix<float, 2, 3>& tiled = material->uv_transform_mut();
    // The original transform is applied after the tile mapping: uv is shrunk to the size of one
    // tile and moved to the tile's corner, then mapped by m and t. Expanded, that gives the offset
    // t + m * tile and the linear part m * diag(1/cols, 1/rows).
    tiled.col(2) = t + m * tile;
    tiled.leftCols<2>() =
        m * Eigen::Vector2f(1.0f / static_cast<float>(cols), 1.0f / static_cast<float>(rows)).asDiagonal();
    // Pushed in world order, so the position in tiles is the world index.
    tiles.push_back(add(std::move(material)));
    record_name(name, *tiles.back());
  }
  return MaterialBinding::per_world(std::move(tiles));
}

// Builds a plane's mesh and material and appends them as a bundle with one part. The material is
// always new and bypasses the cache, since its roughness and uv scale may differ from the cached
// one. On an error no bundle is appended.
std::expected<void, RenderAssetsError> RenderAssetsBuilder::add_plane(const std::optional<std::string>& name,
                                                                      const std::optional<Color>& color,
                                                                      float half_width, float half_height) {
  app_framework::asset::Handle<app_framework::mesh::Mesh> plane = add_mesh(primitive_with_tangents(
      app_framework::mesh::plane({half_width, half_height}), "Plane generates tangents failed."));
  std::unique_ptr<BoxedMaterial> material;
  if (name) {
    auto copy = raw_copy(*name, Kind::MaterialNotInAssets);
    if (!copy) return std::unexpected(copy.error());
    material = std::move(*copy);
    // A named material is made fully rough on a plane, whatever its own roughness is.
    material->roughness_mut() = 1.0f;
    const velkora_scene_descriptor::visuals::Material* described = descriptor_material(*name);
    // The uv scale follows the half extents: a plane with half_width 3 multiplies the first uv
    // column by 3, so a uniform texture repeats more on a larger plane.
    if (described && described->tex_uniform) scale_uv(*material, half_width, half_height);
  } else {
    material = render_toolkit::shader::make_boxed_material(StandardMaterial{});
  }
  // Applied after the copy, so a given colour replaces the one of the named material.
  if (color) apply_color(*material, *color);
  auto binding = bind_material(name, add(std::move(material)));
  if (!binding) return std::unexpected(binding.error());
  RenderMeshBundles bundle;
  bundle.parts.push_back({std::move(plane), std::move(*binding)});
  bundles.push_back(std::move(bundle));
  return {};
}

app_framework::asset::Handle<app_framework::mesh::Mesh> RenderAssetsBuilder::add_mesh(app_framework::mesh::Mesh mesh) {
  return asset_server.add(std::move(mesh));
}

BoxedHandle RenderAssetsBuilder::add(std::unique_ptr<BoxedMaterial> material) {
  return render_toolkit::shader::add_boxed_material(asset_server, std::move(material));
}

void RenderAssetsBuilder::record_name(const std::optional<std::string>& name,
                                      const render_toolkit::shader::BoxedMaterialHandle& handle) {
  // Maps the handle's id back to the material name; unnamed materials leave no entry.
  if (name) material_names.emplace(handle.id(), *name);
}

const velkora_scene_descriptor::visuals::Material* RenderAssetsBuilder::descriptor_material(
    const std::string& name) const {
  // Returns null for an unknown name, so callers must test the pointer before they read
  // tex_uniform.
  auto found = mesh_set.metadata.materials.find(name);
  return found == mesh_set.metadata.materials.end() ? nullptr : &found->second;
}

// The caller passes the error kind, so the same failed lookup is reported according to the step
// that needed the material. On success the caller owns the clone and may change it freely.
std::expected<std::unique_ptr<BoxedMaterial>, RenderAssetsError> RenderAssetsBuilder::raw_copy(
    const std::string& name, RenderAssetsError::Kind missing) const {
  auto raw = raw_materials.find(name);
  if (raw == raw_materials.end()) return std::unexpected(RenderAssetsError{missing, name});
  return raw->second->clone();
}

}  // namespace tarvenapp::io::render
