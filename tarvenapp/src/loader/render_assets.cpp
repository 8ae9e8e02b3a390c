/*
 * Turns the visible geometries of a model into mesh and material bundles for rendering.
 * create_render_assets walks the viewer's apparent geometries in order and hands each to
 * GeometryBundles, which picks or builds a mesh, resolves a material and appends the result to the
 * shared RenderAssetsBuilder. The builder also gathers the caches, names and textures along the
 * way, and these are moved into SceneRenderAssets at the end. The first error stops the walk and
 * is returned in place of the assets, whereas a mesh source that is not loaded only leaves an
 * empty bundle.
 */
#include "tarvenapp/loader/render_assets.hpp"

#include <string>
#include <utility>

#include "app_framework/mesh/detail_levels.hpp"
#include "app_framework/mesh/primitives.hpp"
#include "tarven_log/log.hpp"
#include "tarven_utils/fault.hpp"
#include "tarven_utils/float_ops.hpp"
#include "tarven_utils/text.hpp"
#include "tarvenapp/io/render/render_assets_builder.hpp"
#include "tarvenapp/loader/render_mesh.hpp"
#include "tarvensim_core/query/query.hpp"
#include "tarvensim_hl/asset/mesh_placement.hpp"
#include "tarvensim_hl/model/scene_tree_viewer.hpp"

namespace tarvenapp::loader {

namespace {

using app_framework::mesh::Mesh;
using io::render::RenderAssetsBuilder;
using io::render::RenderAssetsError;
using io::render::RenderMeshBundles;
using velkora_scene_descriptor::multibody::geom::Geometry;
using velkora_scene_descriptor::multibody::geom::ShapeType;
using HFieldSet = tarven_utils::asset::AssetSet<tarvensim_core::model::hfield::HField>;
using Result = std::expected<void, RenderAssetsError>;

constexpr const char* log_target = "tarvenapp::loader";

// A bundle that only scales: its parts are still empty, and add_part fills them in later.
RenderMeshBundles scaled(const Eigen::Vector3f& scale) {
  RenderMeshBundles bundle;
  bundle.transform.scale = scale;
  return bundle;
}

/// A texture repeats once per unit of size, and at least once.
float repeats(float size) { return tarven_utils::fmax(size, 1.0f); }

/// Turns the geometries into bundles through the builder, one per geometry.
class GeometryBundles {
public:
  explicit GeometryBundles(RenderAssetsBuilder& builder) : builder_(builder) {}

  // Chooses the mesh by shape. Spheres, ellipsoids and boxes share the builder's unit meshes and
  // get their size from the bundle's scale, while capsules, cylinders and height fields get a mesh
  // of their own.
  Result add(const Geometry& geometry) {
    const auto& size = geometry.size;
    switch (geometry.shape) {
      case ShapeType::Plane:
        return builder_.add_plane(geometry.visual.material, geometry.visual.color, size[0], size[1]);
      case ShapeType::InfinitePlane:
        // An infinite plane has no usable size, so a fixed 500 by 500 stands for it.
        return builder_.add_plane(geometry.visual.material, geometry.visual.color, 500.0f, 500.0f);
      case ShapeType::Sphere:
        // A sphere of size 2.5 is scaled by 2.5 and repeats its texture 2.5 times each way; one of
        // size 0.3 is scaled by 0.3 but still shows the texture once.
        return add_single(geometry, builder_.unit_sphere, {repeats(size[0]), repeats(size[0])},
                          scaled(Eigen::Vector3f::Constant(size[0])));
      case ShapeType::Ellipsoid:
        return add_single(geometry, builder_.unit_sphere, {repeats(size[0]), repeats(size[1])},
                          scaled({size[0], size[1], size[2]}));
      case ShapeType::Box:
        // The repeats use twice the size while the scale uses the size itself: a size of 3 gives 6
        // repeats, and 0.4 gives 0.8, which is raised to 1.
        return add_single(geometry, builder_.unit_cube, {repeats(2.0f * size[0]), repeats(2.0f * size[1])},
                          scaled({size[0], size[1], size[2]}));
      case ShapeType::Capsule:
        // The mesh is built at its final size, so the bundle keeps its default transform.
        // Stretching one shared capsule to different proportions would distort its round ends.
        return add_single(geometry,
                          builder_.add_mesh(io::render::primitive_with_levels(
                              app_framework::mesh::capsule(size[0], size[1]),
                              app_framework::mesh::capsule_detail_levels(size[0], size[1]),
                              "Capsule generates tangents failed.")),
                          {repeats(size[0]), repeats(size[0])}, {});
      case ShapeType::Cylinder:
        return add_single(geometry,
                          builder_.add_mesh(io::render::primitive_with_levels(
                              app_framework::mesh::cylinder(size[0], size[1]),
                              app_framework::mesh::cylinder_detail_levels(size[0], size[1]),
                              "Cylinder generates tangents failed.")),
                          {repeats(size[0]), repeats(size[0])}, {});
      case ShapeType::Mesh:
      case ShapeType::Sdf:
        return add_mesh_source(geometry);
      case ShapeType::HField:
        return add_hfield(geometry);
    }
    // The switch has no default, so a new shape type needs its own case; a value that matches none
    // ends here.
    tarven_utils::fault("unknown shape type");
  }

private:
  /// One part: `mesh` with the geometry's material stretched by `uv_scale`.
  Result add_single(const Geometry& geometry, app_framework::asset::Handle<Mesh> mesh,
                    const std::array<float, 2>& uv_scale, RenderMeshBundles bundle) {
    // The material is resolved before the bundle is touched, so a failure appends nothing to the
    // builder's bundles.
    auto material = builder_.material_postprocess(geometry.visual.material, geometry.visual.color, uv_scale);
    if (!material) return std::unexpected(material.error());
    return add_part(geometry.visual.material, std::move(mesh), std::move(*material), std::move(bundle));
  }

  // Binds the material, then appends a bundle with this one part. The bundle is pushed last, so a
  // failed binding leaves the list as it was.
  Result add_part(const std::optional<std::string>& material_name, app_framework::asset::Handle<Mesh> mesh,
                  io::render::BoxedHandle material, RenderMeshBundles bundle) {
    auto binding = builder_.bind_material(material_name, std::move(material));
    if (!binding) return std::unexpected(binding.error());
    bundle.parts.push_back({std::move(mesh), std::move(*binding)});
    builder_.bundles.push_back(std::move(bundle));
    return {};
  }

  /// The source's meshes drawn where its colliders are, each vertex v at s ⊙ q⁻¹(v − t)
  /// (the source's position t and rotation q, s its scale times the geometry's mesh
  /// scale): the bundle scales by s, then places rigidly by the mesh's placement.
  Result add_mesh_source(const Geometry& geometry) {
    if (!geometry.mesh) return std::unexpected(RenderAssetsError{RenderAssetsError::Kind::MeshPathMissing, {}});
    // A geometry that names no mesh is an error, but a named mesh that is not loaded is only
    // logged and skipped, and the rest of the scene still renders.
    auto source = builder_.mesh_set.mesh_source(*geometry.mesh);
    if (!source) {
      TARVEN_LOG_WARN(log_target, "skipping render mesh {}: mesh source is not loaded",
                      tarven_utils::text::debug(*geometry.mesh));
      // The empty bundle holds this geometry's place. Without it the bundles of all later
      // geometries would move down by one.
      builder_.bundles.emplace_back();
      return {};
    }
    const velkora_scene_descriptor::mesh::MeshTransform& transform = source->info.transform;
    const auto scale = tarvensim_hl::asset::combined_mesh_scale(transform.scale, geometry.mesh_scale);
    const auto placement = tarvensim_hl::asset::compiled_mesh_placement(transform, scale, *geometry.mesh);
    RenderMeshBundles bundle;
    // Without a combined scale the mesh keeps its own size, so the factor is one on each axis.
    bundle.transform.scale = scale.value_or(Eigen::Vector3f::Ones());
    bundle.transform.rotation = placement.rotation;
    bundle.transform.translation = placement.translation;

    // A source can hold several meshes with different materials; each becomes a part of the same
    // bundle and shares its transform.
    auto parts = source->iter_material_meshes(geometry.visual.material);
    if (!parts) return std::unexpected(RenderAssetsError{RenderAssetsError::Kind::MeshParts, parts.error()});
    for (const tarvensim_hl::asset::MaterialMesh& part : *parts) {
      auto mesh = converted(part);
      if (!mesh) return std::unexpected(mesh.error());
      // A material named by the geometry wins for every part. Otherwise each part uses the one
      // bound to its mesh id, so that id must have an entry in the bindings.
      const std::optional<std::string> material_name =
          geometry.visual.material ? geometry.visual.material : builder_.mesh_set.metadata.bindings.at(part.id);
      // Mesh parts take the plain material handle, with no stretching by size as the primitives
      // get in add_single.
      auto material = builder_.get_material_handle(material_name, geometry.visual.color);
      if (!material) return std::unexpected(material.error());
      auto binding = builder_.bind_material(material_name, std::move(*material));
      if (!binding) return std::unexpected(binding.error());
      bundle.parts.push_back({std::move(*mesh), std::move(*binding)});
    }
    // The bundle is pushed only after the last part succeeded, so an error midway leaves no
    // half-filled bundle.
    builder_.bundles.push_back(std::move(bundle));
    return {};
  }

  /// The mesh of a canonical mesh id, converted the first time (which decides whether it
  /// has tangents) and reused after.
  std::expected<app_framework::asset::Handle<Mesh>, RenderAssetsError> converted(
      const tarvensim_hl::asset::MaterialMesh& part) {
    if (auto cached = builder_.mesh_cache.find(part.id); cached != builder_.mesh_cache.end()) return cached->second;
    // Tangents are asked for only when the part's material uses a normal map.
    const bool needs_tangents = part.material != nullptr && part.material->use_normal_map();
    auto mesh = convert_canonical_mesh(*part.mesh, builder_.simplify, needs_tangents);
    if (!mesh) return std::unexpected(mesh.error());
    app_framework::asset::Handle<Mesh> handle = builder_.add_mesh(std::move(*mesh));
    builder_.mesh_cache.emplace(part.id, handle);
    // The name is the mesh id in decimal, so id 42 is listed as "42" under the asset id of its
    // handle.
    builder_.mesh_names[app_framework::asset::UntypedAssetId::of(handle.id())] = std::to_string(part.id);
    return handle;
  }

  // Builds a mesh from the height field's samples. Unlike a mesh source that is not loaded, a
  // height field that cannot be found is an error and ends the whole build.
  Result add_hfield(const Geometry& geometry) {
    if (!geometry.hfield) return std::unexpected(RenderAssetsError{RenderAssetsError::Kind::HFieldPathMissing, {}});
    const std::optional<std::size_t> index = builder_.hfields.index_of(*geometry.hfield);
    if (!index) return std::unexpected(RenderAssetsError{RenderAssetsError::Kind::HFieldNotFound, {}});
    // The mesh is not cached, so two geometries that use the same height field each get their own.
    app_framework::asset::Handle<Mesh> mesh = builder_.add_mesh(hfield_mesh(builder_.hfields.at(*index)));
    auto material = builder_.get_material_handle(geometry.visual.material, geometry.visual.color);
    if (!material) return std::unexpected(material.error());
    return add_part(geometry.visual.material, std::move(mesh), std::move(*material), {});
  }

  RenderAssetsBuilder& builder_;
};

/// For every named material whose descriptor names a run-time texture, its asset under
/// the texture's image.
std::map<UntypedAssetId, std::vector<UntypedAssetId>> materials_by_texture(const RenderAssetsBuilder& builder) {
  std::map<UntypedAssetId, std::vector<UntypedAssetId>> out;
  for (const auto& [material_id, name] : builder.material_names) {
    auto material = builder.mesh_set.metadata.materials.find(name);
    // Materials without metadata or without a texture name have nothing to follow and are left
    // out.
    if (material == builder.mesh_set.metadata.materials.end() || !material->second.texture_name) continue;
    auto texture = builder.texture_table.find(*material->second.texture_name);
    // A texture name missing from the table has no image to serve as key, so its material is
    // skipped.
    if (texture == builder.texture_table.end()) continue;
    // Materials that share a texture gather under one key: two materials naming the same texture
    // give one entry with two ids.
    out[UntypedAssetId::of(texture->second.image.id())].push_back(material_id);
  }
  return out;
}

}  // namespace

// Builds the assets in two stages: all geometries pass through the builder first, then its results
// are moved out. The builder must not be used after that.
std::expected<SceneRenderAssets, RenderAssetsError> create_render_assets(
    const tarvensim_core::model::Model& model, app_framework::asset::AssetServer& asset_server, bool simplify,
    const app_framework::asset::AssetPath& base_path, std::uint32_t world_count) {
  const auto& mesh_set = tarvensim_core::query::query<const tarvensim_hl::asset::MeshModelSet&>(model.store());
  const auto& hfields = tarvensim_core::query::query<const HFieldSet&>(model.store());
  const tarvensim_hl::model::SceneTreeViewer viewer(model);

  RenderAssetsBuilder builder(asset_server, mesh_set, hfields, base_path, world_count, simplify);
  GeometryBundles geometries(builder);
  for (const auto& apparent : viewer.apparent().geoms) {
    // Returning here drops the builder with everything gathered so far, so the caller gets either
    // the full set or an error.
    if (auto added = geometries.add(apparent.geometry); !added) return std::unexpected(added.error());
  }

  SceneRenderAssets assets;
  // This must come before the moves below, because it reads the builder's material names and
  // texture table.
  assets.materials_by_texture = materials_by_texture(builder);
  assets.bundles = std::move(builder.bundles);
  assets.named_textures = std::move(builder.named_textures);
  assets.texture_table = std::move(builder.texture_table);
  assets.material_names = std::move(builder.material_names);
  assets.mesh_names = std::move(builder.mesh_names);
  assets.pending_env = std::move(builder.pending_env);
  return assets;
}

}  // namespace tarvenapp::loader
