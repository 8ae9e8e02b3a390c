/*
 * Gives the pose and local bounding box of one geom and writes overrides of its size and friction
 * into an instance state. The pose composes the owner link's pose with the geom's local placement.
 * Boxes are built in the geom's own frame from a size the caller passes, except for mesh, SDF and
 * height-field shapes, whose boxes come from assets in the model store. Size overrides live in a
 * per-state table created on first use, friction overrides in the material entry the geom maps to.
 */
#include "tarvensim_hl/model/collider/geometry_view.hpp"

#include <cmath>
#include <limits>

#include <fmt/core.h>

#include "index_check.hpp"
#include "phys_geom/shape.hpp"
#include "tarven_utils/asset.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvensim_hl/asset/mesh_model_set.hpp"
#include "tarvensim_core/model/collider/phys_materials.hpp"
#include "tarvensim_core/model/hfield/hfield.hpp"
#include "tarvensim_core/query/query.hpp"
#include "tarvensim_hl/model/collider/geom_sizes.hpp"
#include "tarvensim_hl/model/link/link_view.hpp"

namespace tarvensim_hl::model::collider {

namespace {

using phys_geom::aabb3::Aabb3;
using velkora_scene_descriptor::multibody::geom::ShapeType;

// The comparison alone already rejects NaN; the finite test also rejects infinity.
bool positive(float v) { return std::isfinite(v) && v > 0.0f; }
bool non_negative(float v) { return std::isfinite(v) && !(v < 0.0f); }

/// A plane: no thickness along the primitive axis, ±|s0| and ±|s1| along the other
/// two axes in ascending order.
Aabb3 plane_box(const std::array<float, 3>& s, std::uint64_t axis) {
  // With axis 1 and s = (2, 3, 0) the half extents become (2, 0, 3), because k advances only on
  // the axes that are not skipped. The axis must be 0, 1 or 2: otherwise nothing is skipped and
  // extents would be read past its end.
  Eigen::Vector3f half = Eigen::Vector3f::Zero();
  const float extents[2] = {std::abs(s[0]), std::abs(s[1])};
  int k = 0;
  for (int a = 0; a < 3; ++a) {
    if (static_cast<std::uint64_t>(a) != axis) half[a] = extents[k++];
  }
  return Aabb3{-half, half};
}

Aabb3 hfield_box(const tarvensim_core::model::Model& model, const std::optional<std::string>& name) {
  using tarvensim_core::model::hfield::HField;
  // A height field takes its box from the asset, so the geom must name one that the model's asset
  // set holds.
  if (!name) tarven_utils::fault("HField geom must reference an hfield asset");
  const auto& set = tarvensim_core::query::query<const tarven_utils::asset::AssetSet<HField>&>(model.store());
  const std::optional<std::size_t> index = set.index_of(*name);
  if (!index) tarven_utils::fault(fmt::format("hfield asset {} not found", *name));
  if (*index >= set.len()) tarven_utils::fault("invalid hfield id");
  return set.at(*index).bound;
}

/// The source of mesh asset `name`, or null.
const asset::MeshSourceInfo* mesh_source(const asset::MeshModelSet* meshes, const std::string& name) {
  if (meshes == nullptr) return nullptr;
  const auto found = meshes->canonical.sources.find(name);
  return found == meshes->canonical.sources.end() ? nullptr : &found->second;
}

/// The box of a mesh or SDF geometry: the union of the boxes of its source's meshes,
/// each scaled, rotated and moved by the source's transform, whose scale is the
/// source's scale times the geometry's mesh scale (either alone when the other is
/// absent). The compiled model holds every named source with at least one mesh.
Aabb3 mesh_box(const tarvensim_core::model::Model& model, const velkora_scene_descriptor::multibody::geom::Geometry& g) {
  if (!g.mesh) tarven_utils::fault("Mesh geom must reference a mesh asset");
  const auto* meshes = model.store().try_get<asset::MeshModelSet>();
  const asset::MeshSourceInfo* source = mesh_source(meshes, *g.mesh);
  // A missing mesh set also yields a null source, so past this check `meshes` can be dereferenced.
  if (source == nullptr) tarven_utils::fault(fmt::format("mesh asset {} not found", *g.mesh));
  if (source->submesh_ids.empty()) tarven_utils::fault(fmt::format("mesh asset {} has no meshes", *g.mesh));
  auto transform = source->transform;
  // `transform` is a copy, so the stored source keeps its own scale. A source scale of (2, 2, 2)
  // with a mesh scale of (1, 3, 1) gives (2, 6, 2).
  if (g.mesh_scale) transform.scale = transform.scale ? transform.scale->cwiseProduct(*g.mesh_scale) : *g.mesh_scale;
  constexpr float inf = std::numeric_limits<float>::infinity();
  // The box is inverted on purpose, which makes it neutral in a union: min(inf, x) and max(-inf,
  // x) both give x.
  const Aabb3 empty{Eigen::Vector3f::Constant(inf), Eigen::Vector3f::Constant(-inf)};
  return meshes->canonical.bound(source->submesh_ids, transform, empty);
}

}  // namespace

Pose GeometryView::get_pose(const tarvensim_core::data::InstanceState& state) const {
  const Pose local{geom.geometry.orientation, geom.geometry.position};
  // Without an owner link there is nothing to compose with, so the local placement is already the
  // final pose.
  if (!geom.owner) return local;
  const link::LinkView owner{model,
                             scene,
                             apparent,
                             at_checked(apparent.links, *geom.owner),
                             at_checked(apparent.low_link_maps, *geom.owner),
                             *geom.owner};
  return owner.get_pose(state) * local;
}

// The size is a parameter instead of being read from the geom, so a box can be computed for a size
// other than the model's. Mesh, SDF and height-field shapes ignore it.
std::optional<Aabb3> GeometryView::local_aabb_with_size(const std::array<float, 3>& s) const {
  const phys_geom::shape::ShapeAxis axis = phys_geom::shape::shape_axis(scene.shape_axis);
  switch (geom.geometry.shape) {
    case ShapeType::Plane:
      return plane_box(s, scene.shape_axis);
    case ShapeType::Sphere:
      return phys_geom::shape::Sphere(s[0]).local_bound();
    case ShapeType::Capsule:
      // The size holds its components in the opposite order to the constructor's arguments, here
      // and for the cylinder.
      return phys_geom::shape::Capsule(s[1], s[0]).local_bound(axis);
    case ShapeType::Cylinder:
      return phys_geom::shape::Cylinder(s[1], s[0]).local_bound(axis);
    case ShapeType::Box:
      // The size is doubled before it reaches the cuboid: (0.5, 1, 2) becomes (1, 2, 4).
      return phys_geom::shape::Cuboid(2.0f * Eigen::Vector3f(s[0], s[1], s[2])).local_bound();
    case ShapeType::Ellipsoid:
      return phys_geom::shape::Ellipsoid(Eigen::Vector3f(s[0], s[1], s[2])).local_bound();
    case ShapeType::Mesh:
    case ShapeType::Sdf:
      return mesh_box(model, geom.geometry);
    case ShapeType::HField:
      return hfield_box(model, geom.geometry.hfield);
    case ShapeType::InfinitePlane:
      // An infinite plane has no finite box, so callers must handle an empty result.
      return std::nullopt;
  }
  return std::nullopt;
}

// Returns false, with the state untouched, when the shape takes no size override or a component it
// needs is not finite and positive.
bool GeometryView::set_size_override(tarvensim_core::data::InstanceState& state,
                                     const std::array<float, 3>& size) const {
  bool valid = false;
  // Only the components a shape uses are checked: a sphere accepts (0.5, 0, 0), and the three
  // values are stored as given.
  switch (geom.geometry.shape) {
    case ShapeType::Sphere:
      valid = positive(size[0]);
      break;
    case ShapeType::Capsule:
    case ShapeType::Cylinder:
      valid = positive(size[0]) && positive(size[1]);
      break;
    case ShapeType::Box:
    case ShapeType::Ellipsoid:
      valid = positive(size[0]) && positive(size[1]) && positive(size[2]);
      break;
    // Planes, meshes, SDFs and height fields end here and are refused.
    default:
      valid = false;
  }
  if (!valid) return false;
  // The table starts from the sizes in the model, so geoms without an override keep theirs. It is
  // created only after validation, so a refused call does not add it.
  if (!state.contains<GeomSizes>()) state.insert(GeomSizes(apparent));
  GeomSizes& sizes = *state.try_get_mut<GeomSizes>();
  // The version rises with each accepted call, even when the new size equals the old one.
  ++sizes.version;
  at_checked(sizes.sizes, index) = size;
  return true;
}

void GeometryView::set_friction_override(tarvensim_core::data::InstanceState& state,
                                         const std::array<float, 3>& friction) const {
  // One negative or non-finite component drops the whole triple without a report; zeros are
  // accepted.
  if (!non_negative(friction[0]) || !non_negative(friction[1]) || !non_negative(friction[2])) return;
  // The write lands in a material entry, so geoms that map to the same material index see the new
  // friction too.
  const std::uint64_t material = at_checked(apparent.geom_low_maps, index).material_index;
  auto& materials = state.override_buf<tarvensim_core::model::collider::PhysMaterials>(model).materials;
  at_checked(materials, material).friction = Eigen::Vector3f(friction[0], friction[1], friction[2]);
}

}  // namespace tarvensim_hl::model::collider
