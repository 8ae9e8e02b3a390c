/*
 * Turns mesh sources into cooked collision assets and the material metadata that goes with them.
 * Descriptor assets are first brought into the form of a load output, in which meshes held in
 * memory are complete and file paths are only listed. Cooking then canonicalises the in-file
 * meshes each source uses, registers them under the source's name, records the material at a
 * mesh's first sighting, and runs the builder over the hierarchy. An invalid mesh is only logged
 * and skipped; it becomes an error if the builder then finds its source unregistered.
 */
#include "tarvensim_hl/vsd2model/cook_mesh_assets.hpp"

#include <algorithm>
#include <map>
#include <set>

#include <fmt/format.h>

#include "tarven_log/log.hpp"
#include "tarven_utils/text.hpp"
#include "tarvensim_hl/asset/mesh_placement.hpp"
#include "tarvensim_mesh_cooking/pipeline/builder.hpp"
#include "velkora_scene_descriptor/serde/debug_text.hpp"

namespace tarvensim_hl::vsd2model {

namespace {

constexpr const char* kTarget = "tarvensim_hl::vsd2model";

using tarven_utils::text::debug;
using tarvensim_mesh_cooking::pipeline::MeshCookingBuilder;
using velkora_scene_descriptor::mesh::MeshTransform;
using velkora_scene_descriptor::multibody::geom::Geometry;

/// Stores the material (and its texture) of a mesh seen for the first time; returns
/// the material's key, if any.
std::optional<std::string> record_material(const LoadedMeshSource& source, const InFileMeshMaterial& in_file,
                                           const std::string& mesh_name, asset::MeshModelMetadata& metadata) {
  if (!in_file.material) {
    // A texture is reached only through the material's `texture_name`, so without a material there
    // is nothing to attach it to.
    if (in_file.texture) {
      TARVEN_LOG_ERROR(kTarget, "Texture {} is provided but no material is set in {}, will not apply texture.",
                       debug(in_file.texture->name.value_or("")), mesh_name);
    }
    return std::nullopt;
  }
  asset::Material material = *in_file.material;
  // The key joins the source path and the in-file name, so equal material names in two files stay
  // apart.
  const std::string key = source.source.with_in_file_path(material.name).to_string();
  if (in_file.texture) {
    // Without a name no key can be formed, so the material is stored but the texture is not.
    if (!in_file.texture->name) {
      TARVEN_LOG_WARN(kTarget, "missing texture name");
    } else {
      const std::string texture_key = source.source.with_in_file_path(*in_file.texture->name).to_string();
      material.texture_name = texture_key;
      metadata.textures.insert_or_assign(texture_key, *in_file.texture);
    }
  }
  metadata.materials.insert_or_assign(key, std::move(material));
  return key;
}

/// The mesh sources whose rotation turns the scale of a geometry using them into a
/// shear: x = s ⊙ q⁻¹(v − p) is then no rigid placement of the scaled mesh s ⊙ v that
/// cooking builds collision shapes from. Such a mesh is canonicalised already moved and
/// turned, and keeps only its scale.
std::set<std::string> sources_placed_in_advance(const std::vector<LoadedMeshSource>& sources,
                                                const velkora_scene_descriptor::multibody::hierarchy::Hierarchy& hierarchy) {
  std::map<std::string, const MeshTransform*> turned;
  for (const LoadedMeshSource& source : sources) {
    // Only turned sources can cause a shear. Without a turn, s ⊙ (v − p) = s ⊙ v − s ⊙ p, which
    // merely shifts the scaled mesh: s = (2, 1, 1) and p = (1, 0, 0) shift it by (−2, 0, 0). The
    // map points into `sources` and must not outlive it.
    if (source.transform.rotation) turned.emplace(source.name, &source.transform);
  }
  std::set<std::string> out;
  const auto visit = [&](const std::vector<Geometry>& geoms) {
    for (const Geometry& g : geoms) {
      const auto found = g.mesh ? turned.find(*g.mesh) : turned.end();
      if (found == turned.end()) continue;
      const MeshTransform& t = *found->second;
      // One geometry without a rigid placement is enough to mark the source for all geometries
      // that use it. The scale tested combines the asset's with the geometry's own. A uniform
      // scale such as (2, 2, 2) commutes with the turn and stays rigid; (2, 1, 1) with a 90° turn
      // about z does not, as v = (x, y, z) becomes (2y, −x, z) while the scaled mesh holds (2x, y,
      // z).
      if (!asset::scaled_mesh_placement(t, asset::combined_mesh_scale(t.scale, g.mesh_scale))) out.insert(*g.mesh);
    }
  };
  visit(hierarchy.geoms);
  auto links = hierarchy.iter_links();
  while (const auto* link = links.next()) visit(link->geoms);
  return out;
}

}  // namespace

// Copies the descriptor's assets without reading any file. A mesh given by path gets no entry in
// `in_file_meshes`; whoever loads the file has to add one under the same AssetPath before cooking,
// or cook_mesh_assets returns MeshNotFound.
AssetLoadOutput in_memory_asset_load_output(const velkora_scene_descriptor::assets::AssetSpecs& assets) {
  using velkora_scene_descriptor::mesh::FileLocation;
  using velkora_scene_descriptor::mesh::MemoryLocation;
  using velkora_scene_descriptor::mesh::MeshBuffer;
  using velkora_scene_descriptor::mesh::MeshPath;
  AssetLoadOutput load;
  for (const auto& [name, mesh_asset] : assets.meshes) {
    LoadedMeshSource source;
    source.name = name;
    source.transform = mesh_asset.transform;
    source.collision_cooking = mesh_asset.collision_cooking;
    if (const auto* buffer = std::get_if<MeshBuffer>(&mesh_asset.source)) {
      source.source = AssetPath{MemoryLocation{name}, std::nullopt};
      MeshData mesh = buffer->data;
      mesh.name = name;
      // The buffer acts as a file with a single mesh named after the asset, without material or
      // texture. `using_meshes` stays empty, which means that mesh is taken.
      load.in_file_meshes.try_emplace(source.source, std::vector<InFileMeshMaterial>{{name, std::move(mesh), {}, {}}});
    } else {
      const auto& path = std::get<MeshPath>(mesh_asset.source);
      source.source = AssetPath{FileLocation{path.path}, std::nullopt};
      source.using_meshes = path.using_meshes;
    }
    load.mesh_sources.push_back(std::move(source));
  }
  load.materials = assets.materials;
  load.textures = assets.textures;
  return load;
}

// Fails if a source has no loaded entry, if it asks for an in-file mesh its file lacks, or if the
// builder fails. `load` is taken by value because its materials, textures and height fields are
// moved into the result.
std::expected<CookedMeshAssets, CompileError> cook_mesh_assets(
    AssetLoadOutput load, const velkora_scene_descriptor::physics::SimulateOption& options,
    const velkora_scene_descriptor::multibody::hierarchy::Hierarchy& hierarchy, ProgressReporter progress) {
  MeshCookingBuilder builder;
  asset::MeshModelMetadata metadata;
  metadata.materials = std::move(load.materials);
  metadata.textures = std::move(load.textures);

  const std::set<std::string> placed_in_advance = sources_placed_in_advance(load.mesh_sources, hierarchy);
  // Why each skipped source's first mesh was unusable: a geometry that needs the source
  // fails with this cause rather than with the source being unknown.
  std::map<std::string, std::string> skipped;
  for (const LoadedMeshSource& source : load.mesh_sources) {
    const auto found = load.in_file_meshes.find(source.source);
    if (found == load.in_file_meshes.end()) return std::unexpected(MeshNotFound{source.source.to_string()});
    // Placed in advance, the vertices take the move and the turn, the source keeps its scale.
    const bool in_advance = placed_in_advance.contains(source.name);
    MeshTransform placement;
    MeshTransform transform = source.transform;
    if (in_advance) {
      // The dereference needs a rotation to be set, which is why sources_placed_in_advance picks
      // its names from turned sources only.
      placement = {source.transform.position, source.transform.rotation->normalized(), std::nullopt};
      transform = {std::nullopt, std::nullopt, source.transform.scale};
    }
    // Starts with the names the source asks for and loses each one found. If {a, b} are wanted and
    // the file holds a and c, then c is passed over, b is left, and the scene is rejected. An
    // empty request takes the whole file.
    std::set<std::string> missing = source.using_meshes;
    for (const InFileMeshMaterial& in_file : found->second) {
      // Erased before the mesh is tried, so one that is present but invalid counts as skipped, not
      // as missing.
      missing.erase(in_file.name);
      if (!source.using_meshes.empty() && !source.using_meshes.contains(in_file.name)) continue;
      // A mesh placed in advance is another canonical mesh than the file's own.
      const std::string submesh =
          in_advance ? fmt::format("{} placed by {}", in_file.name, velkora_scene_descriptor::serde::debug_text(placement))
                     : in_file.name;
      const AssetPath key = tarvensim_mesh_cooking::pipeline::canonical_path(source.source, submesh);
      // Has to be asked before canonicalize below: the answer decides whether vertices are passed
      // in and whether a material is recorded.
      const bool first_sighting = !builder.is_canonicalized(key);
      const std::string mesh_name = in_file.mesh.name;
      // Other sources may take the same file mesh, placed or not: it is copied, not moved.
      MeshData mesh = !first_sighting ? MeshData{}
                      : in_advance     ? asset::moved_and_turned(in_file.mesh, placement)
                                       : in_file.mesh;
      // For a key already known the mesh passed is empty, which saves a copy; the call is still
      // needed for the id to register under this source.
      auto id = builder.canonicalize(key, source.name, in_file.name, std::move(mesh));
      std::expected<void, tarvensim_mesh_cooking::pipeline::error::MeshCookingError> registered;
      if (id) registered = builder.register_source_mesh(source.name, *id, {transform, source.collision_cooking});
      // Registration is tried only with a valid id, so at most one of the two errors is set. The
      // pointer refers to locals of this iteration.
      const auto* failure = !id ? &id.error() : !registered ? &registered.error() : nullptr;
      if (failure != nullptr) {
        TARVEN_LOG_WARN(kTarget, "skipping invalid mesh asset {} in {}#{}: {}", debug(source.name),
                        source.source.to_string(), in_file.name, failure->message());
        skipped.try_emplace(source.name, fmt::format("mesh source {} has no usable mesh: {}#{}: {}", debug(source.name),
                                                     source.source.to_string(), in_file.name, failure->message()));
        continue;
      }
      // Bound once per canonical mesh; later sources sharing the mesh leave the binding as it is.
      if (first_sighting) metadata.bindings.emplace(*id, record_material(source, in_file, mesh_name, metadata));
    }
    if (!missing.empty()) {
      return std::unexpected(InvalidScene{fmt::format("mesh source {} references missing in-file meshes: {}",
                                                      debug(source.name),
                                                      velkora_scene_descriptor::serde::debug_text(missing))});
    }
  }

  // The builder is consumed here. Progress goes through send_progress, so a Fault thrown by the
  // sink does not stop the cooking.
  auto built = std::move(builder).build(options, hierarchy, [&progress](float fraction) {
    send_progress(progress, CompileProgress{"coacd", fraction});
  });
  if (!built) {
    using tarvensim_mesh_cooking::pipeline::error::SourceNotRegistered;
    if (const auto* unknown = std::get_if<SourceNotRegistered>(&built.error())) {
      // The cause kept while skipping says more than the builder's own message, so it is looked up
      // first.
      if (const auto cause = skipped.find(unknown->source_name); cause != skipped.end()) {
        return std::unexpected(MeshCookingFailed{cause->second});
      }
      // Tells a misspelt or undefined mesh name from a declared source that registered nothing,
      // for instance because its file holds no meshes. The latter falls through to the builder's
      // plain message.
      const bool declared = std::any_of(load.mesh_sources.begin(), load.mesh_sources.end(),
                                        [&](const LoadedMeshSource& s) { return s.name == unknown->source_name; });
      if (!declared) {
        return std::unexpected(MeshCookingFailed{fmt::format("{}: a geometry names mesh {}, which no mesh asset defines",
                                                             built.error().message(), debug(unknown->source_name))});
      }
    }
    return std::unexpected(MeshCookingFailed{built.error().message()});
  }
  return CookedMeshAssets{std::move(built->first), std::move(metadata), std::move(built->second),
                          std::move(load.hfields)};
}

}  // namespace tarvensim_hl::vsd2model
