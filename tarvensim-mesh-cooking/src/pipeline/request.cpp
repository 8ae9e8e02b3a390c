/*
 * Works out which meshes must be cooked, and how, for the collidable geoms of a hierarchy. It
 * walks the geoms, reduces them to distinct usages, and expands each usage into one request per
 * submesh of its registered source. Requests are shared whenever canonical mesh, effective scale
 * and policy agree, and each usage keeps the indices of its requests.
 */
#include "tarvensim_mesh_cooking/pipeline/request.hpp"

#include "velkora_scene_descriptor/multibody/link.hpp"

namespace tarvensim_mesh_cooking::pipeline::request {

using velkora_scene_descriptor::multibody::geom::ShapeType;

error::MeshCookingError invalid_mesh_scale_error(std::string source_name, const Eigen::Vector3f& scale) {
  return error::NonFiniteMeshScale{std::move(source_name), scale};
}

namespace {

// The entries point into the given vector, so they stay valid only while the hierarchy's geoms are
// neither moved nor destroyed.
void take_collidable(const std::vector<Geometry>& geoms, std::vector<CollidableMeshGeom>& out) {
  for (const Geometry& g : geoms) {
    // A geom is skipped only if both masks are zero; one non-zero mask is enough to keep it.
    if (g.collision_mask.collide_group == 0 && g.collision_mask.collide_with == 0) continue;
    if (g.shape == ShapeType::Mesh) out.push_back({&g, false});
    if (g.shape == ShapeType::Sdf) out.push_back({&g, true});
  }
}

}  // namespace

// The hierarchy's own geoms come first, then those of each link, and this order later decides the
// request order.
std::vector<CollidableMeshGeom> iter_collidable_mesh_geoms(const Hierarchy& hierarchy) {
  std::vector<CollidableMeshGeom> out;
  take_collidable(hierarchy.geoms, out);
  auto links = hierarchy.iter_links();
  while (const auto* link = links.next()) take_collidable(link->geoms, out);
  return out;
}

// Multiplies the scales per axis when both exist. A product of exactly one is reported as no
// scale: (2, 1, 1) with (0.5, 1, 1) gives nullopt.
std::optional<Eigen::Vector3f> effective_mesh_scale(const std::optional<Eigen::Vector3f>& source_scale,
                                                    const std::optional<Eigen::Vector3f>& geom_scale) {
  std::optional<Eigen::Vector3f> scale;
  if (source_scale && geom_scale) {
    scale = source_scale->cwiseProduct(*geom_scale);
  } else if (source_scale) {
    scale = source_scale;
  } else {
    scale = geom_scale;
  }
  if (scale && *scale == Eigen::Vector3f(1.0f, 1.0f, 1.0f)) return std::nullopt;
  return scale;
}

std::expected<MeshCookRequests, error::MeshCookingError> collect_mesh_cook_requests(
    const std::map<std::string, key::MeshRegistration>& registrations, const Hierarchy& hierarchy) {
  // Phase 1: distinct usages, in walk order.
  std::vector<MeshUsage> usages;
  std::map<key::MeshUsageKey, std::size_t> usage_index;
  for (const CollidableMeshGeom& taken : iter_collidable_mesh_geoms(hierarchy)) {
    const Geometry& g = *taken.geom;
    if (!g.mesh) return std::unexpected(error::MeshPathNotSpecified{});
    auto scale_key = key::mesh_scale_key(g.mesh_scale);
    if (!scale_key) return std::unexpected(invalid_mesh_scale_error(*g.mesh, scale_key.error().scale));
    key::MeshUsageKey usage_key{*scale_key, *g.mesh, taken.is_sdf};
    // The authored scale is part of the key, so the same mesh with two scales makes two usages.
    if (usage_index.contains(usage_key)) continue;
    usage_index.emplace(std::move(usage_key), usages.size());
    usages.push_back({*g.mesh, g.mesh_scale, taken.is_sdf});
  }

  // Phase 2: requests, usages in creation order.
  MeshCookRequests out;
  std::map<MeshCookRequestKey, std::size_t> request_index;
  for (const MeshUsage& usage : usages) {
    const auto found = registrations.find(usage.source_name);
    if (found == registrations.end()) return std::unexpected(error::SourceNotRegistered{usage.source_name});
    const auto& [info, default_policy] = found->second;
    MeshCollisionCookPolicy policy = MeshCollisionCookPolicy::Sdf;
    if (!usage.is_sdf) {
      // A mesh geom needs convex hulls, which an SDF default cannot supply.
      if (default_policy == MeshCollisionCookPolicy::Sdf) {
        return std::unexpected(
            error::IncompatibleDefaultPolicy{ShapeType::Mesh, usage.source_name, MeshCollisionCookPolicy::Sdf});
      }
      policy = default_policy;
    }
    const std::optional<Eigen::Vector3f> scale = effective_mesh_scale(info.transform.scale, usage.mesh_scale);
    std::vector<std::size_t> indices;
    for (const std::uint64_t canonical_id : info.submesh_ids) {
      auto scale_key = key::mesh_scale_key(scale);
      // Both factors can be finite while their product overflows, such as 1e30 times 1e30 in
      // float, so the combined scale is checked again.
      if (!scale_key) return std::unexpected(invalid_mesh_scale_error(usage.source_name, scale_key.error().scale));
      // The size before the push is the new request's index. An existing key leaves the map
      // unchanged and yields the earlier index.
      const auto [it, inserted] =
          request_index.try_emplace(MeshCookRequestKey{*scale_key, canonical_id, policy}, out.requests.size());
      if (inserted) out.requests.push_back({usage.source_name, scale, canonical_id, policy});
      indices.push_back(it->second);
    }
    // The usage's own authored scale has a key: phase 1 computed it.
    out.usages.insert_or_assign(
        key::MeshUsageKey{*key::mesh_scale_key(usage.mesh_scale), usage.source_name, usage.is_sdf},
        std::move(indices));
  }
  return out;
}

}  // namespace tarvensim_mesh_cooking::pipeline::request
