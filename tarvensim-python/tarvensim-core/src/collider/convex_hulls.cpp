#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "collider/collider_properties.hpp"
#include "collider/records.hpp"
#include "low/conversions.hpp"
#include "phys_collision/shapes/convex_hull.hpp"
#include "phys_collision/shapes/hull_export.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvensim_collision/low/model/complex_low_collision_shapes.hpp"
#include "tarvensim_core/model/asset/convex/runtime_convex_hull_index.hpp"
#include "tarvensim_core/model/model.hpp"

namespace py = pybind11;

namespace tarvensim_python::collider {

namespace {

namespace hull_ns = phys_collision::shapes::convex_hull;
using low::float_list;
using low::make_record;

// The store keeps face vertices as (bundle, lane) of its four-lane layout.
constexpr std::uint64_t kLanes = 4;

py::object hull_record(const hull_ns::ConvexHull& hull) {
  py::list face_vertex_indices;
  py::list face_indices_start;
  std::uint64_t count = 0;
  std::optional<std::uint32_t> last_vertex;
  for (std::uint32_t face = 0; face < hull.face_count(); ++face) {
    face_indices_start.append(count);
    for (const auto& v : hull.face_vertices(face)) {
      const std::uint64_t index = std::uint64_t{v.bundle} * kLanes + v.lane;
      if (++count > std::numeric_limits<std::uint32_t>::max()) {
        tarven_utils::fault("runtime convex hull has too many face vertex indices");
      }
      face_vertex_indices.append(index);
      last_vertex = std::max(last_vertex.value_or(0), static_cast<std::uint32_t>(index));
    }
  }
  py::list points;
  if (last_vertex) {
    for (const Eigen::Vector3f& p : hull_ns::hull_vertex_list(hull, 0, *last_vertex)) {
      points.append(float_list({p.data(), 3}));
    }
  }
  py::list planes;
  // The store's planes are n · p = w; the record's are n · p + offset = 0.
  for (const Eigen::Vector4f& plane : hull_ns::hull_plane_list(hull, 0, hull.face_count())) {
    planes.append(make_record<HullPlaneRecord>(float_list({plane.data(), 3}), py::float_(-plane.w())));
  }
  return make_record<ConvexHullRecord>(points, planes, face_vertex_indices, face_indices_start,
                                       float_list({hull.center_of_mass().data(), 3}), py::float_(hull.volume()));
}

py::list convex_hulls(const low::PyLowSceneModel& self) {
  py::list out;
  const auto& store = low::compiled_model(self).store();
  const auto* index = store.try_get<tarvensim_core::model::asset::convex::RuntimeConvexHullIndex>();
  if (index == nullptr) return out;
  const auto* shapes = store.try_get<tarvensim_collision::low::model::ComplexLowCollisionShapes>();
  if (shapes == nullptr) tarven_utils::fault("runtime convex hulls require ComplexLowCollisionShapes for export");
  const auto* set = shapes->shape_sets.find_set<hull_ns::ConvexHull>();
  for (std::uint64_t id = 0; id < index->bounds.size(); ++id) {
    if (id >= shapes->convex_hull_ids.size()) tarven_utils::fault(fmt::format("invalid runtime convex hull id: {}", id));
    const hull_ns::ConvexHull* hull = set == nullptr ? nullptr : set->get(shapes->convex_hull_ids[id]);
    if (hull == nullptr) tarven_utils::fault("failed to get collision mesh");
    out.append(hull_record(*hull));
  }
  return out;
}

}  // namespace

void add_convex_hulls_property(low::LowSceneModelClass& cls) {
  cls.def_property_readonly("convex_hulls", &convex_hulls,
                            "List[ConvexHull]: The compile-baked runtime convex hulls, ordered by hull id.");
}

}  // namespace tarvensim_python::collider
