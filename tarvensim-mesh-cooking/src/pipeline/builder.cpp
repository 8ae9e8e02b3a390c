/*
 * Turns registered meshes and the geoms of a hierarchy into canonical meshes plus cooked collision
 * artifacts. Meshes are first canonicalized, which gives each asset key an id, and that id is then
 * registered under a source name together with its config. The final build step collects
 * deduplicated cook requests from the registrations, cooks each one by its policy, files the
 * result as an instance, and maps every collected usage to its instances. Canonical ids are
 * positions in the mesh list, so the order of that list must not change between these steps. The
 * first error ends the build.
 */
#include "tarvensim_mesh_cooking/pipeline/builder.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "tarven_utils/fault.hpp"
#include "tarven_utils/overloaded.hpp"
#include "tarvensim_mesh_cooking/toolkit/canonicalize.hpp"
#include "tarvensim_mesh_cooking/toolkit/coacd.hpp"
#include "tarvensim_mesh_cooking/toolkit/single_convex.hpp"
#include "tarvensim_sdf_cooking/builder/build_sdf_octree_data.hpp"

namespace tarvensim_mesh_cooking::pipeline {

namespace {

using toolkit::canonicalize::CanonicalMesh;

using tarven_utils::Overloaded;

// An absent value equals only another absent value; an absent position does not match an explicit
// zero one.
template <class T>
bool same_optional(const std::optional<T>& a, const std::optional<T>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || *a == *b;
}

// Compares coefficients exactly, without tolerance, accepting either all signs equal or all signs
// flipped: (0, 0, 0, 1) matches (0, 0, 0, -1).
bool same_rotation(const std::optional<Eigen::Quaternionf>& a, const std::optional<Eigen::Quaternionf>& b) {
  if (a.has_value() != b.has_value()) return false;
  if (!a) return true;
  // q and −q are the same rotation.
  return a->coeffs() == b->coeffs() || a->coeffs() == -b->coeffs();
}

// Submesh ids are left out on purpose, since a source gains ids over several registrations while
// its transform and policy must stay the same.
bool same_config(const key::MeshRegistration& stored, const MeshSourceConfig& config) {
  const MeshTransform& t = stored.first.transform;
  return same_optional(t.position, config.transform.position) && same_rotation(t.rotation, config.transform.rotation) &&
         same_optional(t.scale, config.transform.scale) && stored.second == config.collision_cooking;
}

// Copies the geometry, because the canonical mesh may serve further requests. Normals, texcoords
// and tangents are not carried over.
MeshData as_mesh_data(const CanonicalMesh& mesh) {
  MeshData data;
  data.name = mesh.name;
  data.vertices = mesh.vertices;
  data.triangles = mesh.triangles;
  return data;
}

// Maps the three outcomes of the hull builder: a real hull and a box fallback both count as
// success but stay distinct artifact kinds, and only a failure of both becomes an error.
std::expected<CookedMeshArtifact, error::MeshCookingError> cook_single_convex(const CanonicalMesh& mesh,
                                                                              const std::optional<Eigen::Vector3f>& scale) {
  using namespace toolkit::single_convex;
  return std::visit(
      Overloaded{
          [](Hull&& h) -> std::expected<CookedMeshArtifact, error::MeshCookingError> {
            return cooked::SingleConvex{std::move(h.hull)};
          },
          [](AabbFallback&& h) -> std::expected<CookedMeshArtifact, error::MeshCookingError> {
            return cooked::AabbFallback{std::move(h.hull)};
          },
          [&](Failed&& f) -> std::expected<CookedMeshArtifact, error::MeshCookingError> {
            return std::unexpected(error::SingleConvexFallbackFailed{mesh.name, std::move(f.message)});
          },
      },
      build_single_convex_hull(mesh, scale));
}

}  // namespace

AssetPath canonical_path(const AssetPath& source, const std::string& submesh) {
  return source.with_in_file_path(submesh);
}

// Cooks one request by its policy. The scale is handed to the cooking routine with the unscaled
// canonical mesh, so one mesh can serve requests with different scales. A failed decomposition
// degrades to a single convex, whereas a failed SDF build is returned as an error.
std::expected<CookedMeshArtifact, error::MeshCookingError> cook_mesh_request(
    const request::MeshCookRequest& request, const CanonicalMesh& mesh,
    const velkora_scene_descriptor::coacd::CoACDConfig& config, std::uint64_t parts_budget) {
  switch (request.policy) {
    case MeshCollisionCookPolicy::Default:
      return cook_single_convex(mesh, request.scale);
    case MeshCollisionCookPolicy::ConvexDecomposition: {
      // Any problem of the decomposition was logged; the mesh then gets one hull.
      auto parts = toolkit::coacd::cook_convex_decomposition(request.canonical_id, mesh, request.scale,
                                                             request.source_name, config, parts_budget);
      if (parts) return cooked::ConvexDecomposition{std::move(*parts)};
      return cook_single_convex(mesh, request.scale);
    }
    case MeshCollisionCookPolicy::Sdf: {
      auto octree = tarvensim_sdf_cooking::builder::build_sdf_octree_data(as_mesh_data(mesh), request.scale);
      if (!octree) return std::unexpected(error::SdfOctreeFailed{request.source_name, octree.error().message()});
      return cooked::Sdf{std::move(*octree)};
    }
  }
  // Reached only when the policy holds a value outside the three cases above.
  tarven_utils::fault("unknown mesh collision cooking policy");
}

// Returns the id for a key, processing the mesh only the first time the key is seen; a later call
// with the same key ignores the mesh it was given. A failure stores nothing, so neither the set
// nor the index gains an entry.
std::expected<std::uint64_t, error::MeshCookingError> MeshCookingBuilder::canonicalize(AssetPath key,
                                                                                       const std::string& source_name,
                                                                                       const std::string& submesh,
                                                                                       MeshData mesh) {
  if (const auto found = canonical_index_.find(key); found != canonical_index_.end()) return found->second;
  // The canonical mesh is named after its key, so errors and logs raised during later cooking
  // print the key rather than the source name.
  mesh.name = key.to_string();
  auto canonical = toolkit::canonicalize::canonicalize_mesh(std::move(mesh));
  if (!canonical) {
    return std::unexpected(error::CanonicalizeFailed{source_name, submesh, canonical.error().message()});
  }
  // The id is read before the push, which makes it the index of the new mesh: the first mesh gets
  // 0, the next 1.
  const std::uint64_t id = canonical_set_.meshes.size();
  canonical_set_.meshes.push_back(std::move(canonical->first));
  canonical_index_.emplace(std::move(key), id);
  return id;
}

// Collects the submeshes of one source across calls. The first call fixes the config, and later
// calls must repeat it exactly, because one transform and one policy apply to the whole source.
std::expected<void, error::MeshCookingError> MeshCookingBuilder::register_source_mesh(const std::string& source_name,
                                                                                      std::uint64_t id,
                                                                                      const MeshSourceConfig& config) {
  const auto found = registrations_.find(source_name);
  if (found == registrations_.end()) {
    registrations_.emplace(source_name,
                           key::MeshRegistration{key::MeshSourceInfo{{id}, config.transform}, config.collision_cooking});
    return {};
  }
  if (!same_config(found->second, config)) return std::unexpected(error::ConflictingSourceConfig{source_name});
  auto& ids = found->second.first.submesh_ids;
  // Repeating an id is harmless: it is kept once, so a usage does not get the same submesh twice.
  if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  return {};
}

// Callable only on an rvalue, as it moves the canonical meshes out of the builder. Progress is
// optional and counts convex decompositions alone.
std::expected<std::pair<source::CanonicalMeshSet, artifact::PreparedCollisionArtifacts>, error::MeshCookingError>
MeshCookingBuilder::build(const velkora_scene_descriptor::physics::SimulateOption& options,
                          const velkora_scene_descriptor::multibody::hierarchy::Hierarchy& hierarchy,
                          const CookProgress& progress) && {
  auto collected = request::collect_mesh_cook_requests(registrations_, hierarchy);
  if (!collected) return std::unexpected(std::move(collected.error()));

  // Without any decomposition request the total is 0 and nothing is reported. With 4 of them the
  // reports are 0, 0.25, 0.5, 0.75 and 1.
  const auto total = static_cast<std::size_t>(
      std::count_if(collected->requests.begin(), collected->requests.end(), [](const request::MeshCookRequest& r) {
        return r.policy == MeshCollisionCookPolicy::ConvexDecomposition;
      }));
  auto report = [&](float fraction) {
    if (progress) progress(fraction);
  };
  if (total > 0) report(0.0f);

  source::CanonicalMeshSet set = std::move(canonical_set_);
  for (const auto& [name, registration] : registrations_) set.sources.emplace(name, registration.first);

  artifact::PreparedCollisionArtifacts artifacts;
  std::vector<std::size_t> instance_of_request;
  std::size_t done = 0;
  for (const request::MeshCookRequest& request : collected->requests) {
    // Ids come from the registrations, which the caller fills, so the range is checked before the
    // id is used as an index.
    if (request.canonical_id >= set.meshes.size()) {
      tarven_utils::fault(fmt::format("cook request names canonical mesh {} of {}", request.canonical_id,
                                      set.meshes.size()));
    }
    auto cooked = cook_mesh_request(request, set.meshes[request.canonical_id], options.coacd_strategy,
                                    options.runtime_max_convex_hulls_per_mesh);
    if (!cooked) return std::unexpected(std::move(cooked.error()));
    const std::uint64_t mesh_id = request.canonical_id;
    auto filed = std::visit(
        Overloaded{
            [&](cooked::ConvexDecomposition&& c) {
              return artifacts.insert_convex_decomposition_instance(mesh_id, std::move(c.hulls));
            },
            [&](cooked::SingleConvex&& c) { return artifacts.insert_single_convex_instance(mesh_id, std::move(c.hull)); },
            [&](cooked::AabbFallback&& c) { return artifacts.insert_aabb_fallback_instance(mesh_id, std::move(c.hull)); },
            [&](cooked::Sdf&& c) -> std::expected<std::size_t, error::MeshCookingError> {
              return artifacts.insert_sdf_instance(std::move(c.octree));
            },
        },
        std::move(*cooked));
    if (!filed) return std::unexpected(std::move(filed.error()));
    // One entry is pushed per request and any failure returns earlier, so position r here is the
    // instance of request r.
    instance_of_request.push_back(*filed);
    if (request.policy == MeshCollisionCookPolicy::ConvexDecomposition) {
      // A decomposition that fell back to a single hull counts as done too, since the request's
      // policy decides and not the kind of result; otherwise progress would stop short of 1.
      ++done;
      report(static_cast<float>(done) / static_cast<float>(total));
    }
  }

  for (auto& [usage, request_indices] : collected->usages) {
    std::vector<std::size_t> instances;
    instances.reserve(request_indices.size());
    // Usages hold request indices, which are translated to instance ids here. Two usages that
    // share a request end up sharing its instance.
    for (const std::size_t r : request_indices) instances.push_back(instance_of_request.at(r));
    artifacts.insert_name_instance_ids(usage, std::move(instances));
  }
  return std::pair{std::move(set), std::move(artifacts)};
}

}  // namespace tarvensim_mesh_cooking::pipeline
