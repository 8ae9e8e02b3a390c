/*
 * Replaces the mesh of each sphere, capsule, cylinder, box or ellipsoid geom by a size and pose
 * fitted to the mesh's bounds. Geoms of other shapes, and those without a mesh, stay as they are.
 * Links of all bodies are handled first, then the world geoms, editing the hierarchy in place and
 * stopping at the first error.
 */
#include "tarvensim_hl/compile/mesh2prim/obtain_primitive_geom_from_mesh.hpp"

#include <fmt/format.h>

#include "tarven_utils/float_ops.hpp"
#include "tarvensim_hl/asset/mesh_placement.hpp"

namespace tarvensim_hl::compile::mesh2prim {

namespace {

using velkora_scene_descriptor::multibody::geom::Geometry;
using velkora_scene_descriptor::multibody::geom::ShapeType;

bool is_fitted_primitive(ShapeType shape) {
  switch (shape) {
    case ShapeType::Sphere:
    case ShapeType::Capsule:
    case ShapeType::Cylinder:
    case ShapeType::Box:
    case ShapeType::Ellipsoid:
      return true;
    default:
      return false;
  }
}

// Expects `g.mesh` to be set. The bounds of all submeshes are merged in the scaled mesh's frame,
// the size is read from the half extents, and the pose is then moved to the box centre.
std::expected<void, vsd2model::CompileError> fit(Geometry& g,
                                                 const tarvensim_mesh_cooking::pipeline::source::CanonicalMeshSet& set) {
  const auto found = set.sources.find(*g.mesh);
  if (found == set.sources.end()) return std::unexpected(vsd2model::MeshNotFound{*g.mesh});
  const auto& source = found->second;
  const std::optional<Eigen::Vector3f> scale = asset::combined_mesh_scale(source.transform.scale, g.mesh_scale);
  // The primitive is fitted to the scaled mesh s ⊙ v and placed in the geometry as the
  // mesh is: R(s ⊙ v) + t.
  const auto placement = asset::scaled_mesh_placement(source.transform, scale);
  if (!placement) {
    return std::unexpected(vsd2model::InvalidScene{fmt::format(
        "cannot fit a primitive to mesh {}: its rotation turns its scale into a shear", *g.mesh)});
  }
  // From here on the geom is a plain primitive, so a further pass over the hierarchy would skip
  // it.
  g.mesh.reset();
  g.mesh_scale.reset();
  if (source.submesh_ids.empty()) return std::unexpected(vsd2model::MeshHasNoVertices{"unknown mesh"});

  // The union of each mesh's bounds with its corners scaled (a negative factor swaps
  // the ends of its axis).
  const float inf = std::numeric_limits<float>::infinity();
  // Starting from an inverted infinite box lets the first submesh set both ends.
  Eigen::Vector3f m = Eigen::Vector3f::Constant(inf);
  Eigen::Vector3f big_m = Eigen::Vector3f::Constant(-inf);
  for (const std::uint64_t id : source.submesh_ids) {
    const auto& bounds = set.meshes.at(id).bounds;
    const Eigen::Vector3f s = scale.value_or(Eigen::Vector3f::Ones());
    // For x bounds 1 to 3 and a factor of -2, a is -2 and b is -6. Taking the min and max of both
    // restores the order, -6 to -2, which gives half extent 2 and centre -4.
    const Eigen::Vector3f a = bounds.min.cwiseProduct(s);
    const Eigen::Vector3f b = bounds.max.cwiseProduct(s);
    m = m.cwiseMin(a.cwiseMin(b));
    big_m = big_m.cwiseMax(a.cwiseMax(b));
  }
  const Eigen::Vector3f h = (big_m - m) * 0.5f;
  const Eigen::Vector3f c = (m + big_m) * 0.5f;

  using tarven_utils::fmax;
  // Half extents (1, 2, 3) give a sphere of radius 3, a capsule of radius 2 with half length 1, a
  // cylinder of radius 2 with half height 3, and a box or ellipsoid of (1, 2, 3).
  switch (g.shape) {
    case ShapeType::Sphere:
      g.size = {fmax(fmax(h.x(), h.y()), h.z()), 0.0f, 0.0f};
      break;
    case ShapeType::Capsule: {
      const float r = fmax(h.x(), h.y());
      // The caps take up r at each end. A mesh flatter than it is wide would give a negative
      // length, so that is clamped to zero.
      g.size = {r, fmax(h.z() - r, 0.0f), 0.0f};
      break;
    }
    case ShapeType::Cylinder:
      g.size = {fmax(h.x(), h.y()), h.z(), 0.0f};
      break;
    default:
      g.size = {h.x(), h.y(), h.z()};
      break;
  }
  // The centre is carried into the geom's frame and then turned by the geom's original
  // orientation, so this must run before the orientation is updated below.
  g.position += g.orientation * (placement->rotation * c + placement->translation);
  g.orientation = g.orientation * placement->rotation;
  return {};
}

std::expected<void, vsd2model::CompileError> fit_all(
    std::vector<Geometry>& geoms, const tarvensim_mesh_cooking::pipeline::source::CanonicalMeshSet& set) {
  for (Geometry& g : geoms) {
    // This test also upholds fit's precondition that a mesh is named.
    if (!is_fitted_primitive(g.shape) || !g.mesh) continue;
    if (auto fitted = fit(g, set); !fitted) return fitted;
  }
  return {};
}

}  // namespace

std::expected<void, vsd2model::CompileError> obtain_primitive_geom_from_mesh(
    velkora_scene_descriptor::multibody::hierarchy::Hierarchy& hierarchy,
    const tarvensim_mesh_cooking::pipeline::source::CanonicalMeshSet& meshes) {
  using velkora_scene_descriptor::multibody::link::LinkIterMut;
  for (auto& body : hierarchy.bodies) {
    LinkIterMut links(body.link);
    while (auto* link = links.next()) {
      if (auto fitted = fit_all(link->geoms, meshes); !fitted) return fitted;
    }
  }
  return fit_all(hierarchy.geoms, meshes);
}

}  // namespace tarvensim_hl::compile::mesh2prim
