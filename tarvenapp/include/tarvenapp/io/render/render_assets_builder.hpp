#pragma once

// The working state of turning a model's geometries into render assets, and the
// material decisions made on the way: which material asset a geometry gets, when one is
// shared, how a geometry's colour overrides its material, how a texture stretches with
// the object's size, how a material becomes one atlas tile per world, and what planes
// get. Every material goes through the boxed-material interface, so a descriptor material
// may be of any supported type; materials made from scratch are standard materials.

#include <array>
#include <compare>
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app_framework/asset/asset_path.hpp"
#include "app_framework/asset/asset_server.hpp"
#include "app_framework/mesh/mesh.hpp"
#include "render_toolkit/env_prefilter/pending_env_entry.hpp"
#include "render_toolkit/io/texture.hpp"
#include "render_toolkit/scene/material_binding.hpp"
#include "render_toolkit/shader/boxed_material.hpp"
#include "tarven_utils/asset.hpp"
#include "tarvenapp/io/render/render_assets_error.hpp"
#include "tarvenapp/io/render/render_mesh_bundles.hpp"
#include "tarvensim_core/model/hfield/hfield.hpp"
#include "tarvensim_hl/asset/mesh_model_set.hpp"
#include "velkora_scene_descriptor/visuals/color.hpp"

namespace tarvenapp::io::render {

using velkora_scene_descriptor::visuals::Color;

/// A colour as four 8-bit sRGB values: round(clamp(c, 0, 1) · 255) per channel, so
/// colours that print alike share a material.
std::array<std::uint8_t, 4> srgb8(const Color& color);

/// The primitive mesh with generated tangents. The framework's primitives always have
/// normals and UVs, so a failure is a fault with `fault_text`.
app_framework::mesh::Mesh primitive_with_tangents(app_framework::mesh::Mesh mesh, const char* fault_text);

/// The primitive and its coarser `levels` (for batched views), each with generated
/// tangents as primitive_with_tangents makes them.
app_framework::mesh::Mesh primitive_with_levels(app_framework::mesh::Mesh mesh,
                                                std::vector<app_framework::mesh::DetailLevel> levels,
                                                const char* fault_text);

/// Shared materials are cached by (material name, 8-bit colour), either part absent.
struct MaterialKey {
  std::optional<std::string> name;
  std::optional<std::array<std::uint8_t, 4>> color;
  friend auto operator<=>(const MaterialKey&, const MaterialKey&) = default;
};

using BoxedHandle = std::unique_ptr<render_toolkit::shader::BoxedMaterialHandle>;

class RenderAssetsBuilder {
public:
  /// Sets up, in this order: the unit cube (half extents 1) and unit sphere (icosphere of
  /// radius 1, 5 subdivisions) with tangents; the descriptor textures, loaded for
  /// `world_count` worlds; the descriptor materials, each added once and cached under
  /// (name, no colour); the per-world table; the grey default material; then the two
  /// meshes are added to the server.
  RenderAssetsBuilder(app_framework::asset::AssetServer& asset_server,
                      const tarvensim_hl::asset::MeshModelSet& mesh_set,
                      const tarven_utils::asset::AssetSet<tarvensim_core::model::hfield::HField>& hfields,
                      const app_framework::asset::AssetPath& base_path, std::uint32_t world_count, bool simplify);

  /// The default material without name and colour; a cached colour variant of a
  /// standard material or of the named descriptor material otherwise.
  std::expected<BoxedHandle, RenderAssetsError> get_material_handle(const std::optional<std::string>& name,
                                                                    const std::optional<Color>& color);

  /// As `get_material_handle`, except for a descriptor material with `tex_uniform`: then a
  /// new copy whose UV matrix M becomes M·diag(sx, sy) (translation kept, colour not
  /// applied, not cached).
  std::expected<BoxedHandle, RenderAssetsError> material_postprocess(const std::optional<std::string>& name,
                                                                     const std::optional<Color>& color,
                                                                     const std::array<float, 2>& uv_scale);

  /// `Shared(handle)`, or for a material whose texture is a per-world atlas of C × R tiles
  /// and several worlds, one copy of the raw material per world i sampling tile
  /// (i mod C, i div C): t ← t + M·(col/C, row/R), M ← M·diag(1/C, 1/R). The handle passed
  /// in is then dropped.
  std::expected<render_toolkit::scene::MaterialBinding, RenderAssetsError> bind_material(
      const std::optional<std::string>& name, BoxedHandle handle);

  /// Appends the bundle of a plane of half extents (w, h) with normal +Y: its own mesh
  /// and its own material, the named one fully rough (M·diag(w, h) with `tex_uniform`)
  /// or a white standard one, coloured by `color` when given.
  std::expected<void, RenderAssetsError> add_plane(const std::optional<std::string>& name,
                                                   const std::optional<Color>& color, float half_width,
                                                   float half_height);

  /// Adds `mesh` to the asset server.
  app_framework::asset::Handle<app_framework::mesh::Mesh> add_mesh(app_framework::mesh::Mesh mesh);

  /// One per geometry, in geometry order.
  std::vector<RenderMeshBundles> bundles;
  app_framework::asset::Handle<app_framework::mesh::Mesh> unit_cube;
  app_framework::asset::Handle<app_framework::mesh::Mesh> unit_sphere;
  std::optional<render_toolkit::env_prefilter::PendingEnvEntry> pending_env;
  const tarvensim_hl::asset::MeshModelSet& mesh_set;
  const tarven_utils::asset::AssetSet<tarvensim_core::model::hfield::HField>& hfields;
  app_framework::asset::AssetServer& asset_server;
  BoxedHandle default_material;
  /// Texture name → image and kind (a skybox image has kind `Skybox`).
  std::map<std::string, render_toolkit::io::texture::TextureHandle> named_textures;
  /// The textures written at run time, with their atlas grids.
  std::map<std::string, render_toolkit::io::texture::DynamicTextureEntry> texture_table;
  /// The descriptor materials as made from the scene; only their copies become assets.
  std::map<std::string, std::unique_ptr<render_toolkit::shader::BoxedMaterial>> raw_materials;
  std::map<MaterialKey, BoxedHandle> material_cache;
  /// Canonical mesh id → its converted mesh.
  std::map<std::uint64_t, app_framework::asset::Handle<app_framework::mesh::Mesh>> mesh_cache;
  /// Material asset → the name it was made for.
  std::map<app_framework::asset::UntypedAssetId, std::string> material_names;
  /// Mesh asset → the decimal id of the canonical mesh it was converted from.
  std::map<app_framework::asset::UntypedAssetId, std::string> mesh_names;
  /// Material name → the name of its per-world atlas texture.
  std::map<std::string, std::string> per_world;
  std::uint32_t world_count;
  bool simplify;

private:
  BoxedHandle add(std::unique_ptr<render_toolkit::shader::BoxedMaterial> material);
  /// Enters id → name unless the id already has a name.
  void record_name(const std::optional<std::string>& name, const render_toolkit::shader::BoxedMaterialHandle& handle);
  const velkora_scene_descriptor::visuals::Material* descriptor_material(const std::string& name) const;
  /// A copy of the raw material `name`, or the error `missing` about it.
  std::expected<std::unique_ptr<render_toolkit::shader::BoxedMaterial>, RenderAssetsError> raw_copy(
      const std::string& name, RenderAssetsError::Kind missing) const;
};

}  // namespace tarvenapp::io::render
