#include "collider/collider_properties.hpp"

#include <array>
#include <variant>

#include "collider/records.hpp"
#include "low/conversions.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvensim_core/model/collider/local_bounds.hpp"
#include "tarvensim_core/model/collider/phys_materials.hpp"
#include "tarvensim_core/model/model.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"

namespace py = pybind11;

namespace tarvensim_python::collider {

namespace {

namespace core = tarvensim_core::model::collider;
using low::float_list;
using low::make_record;

struct SizeAndAsset {
  std::array<float, 3> size{};
  std::uint64_t asset_index = 0;
};

// The shape's dimensions fill `size` from the front; an asset shape names its asset instead.
SizeAndAsset size_and_asset(const core::Shape& shape) {
  using S = core::Shape;
  return std::visit(
      [](const auto& s) -> SizeAndAsset {
        using T = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<T, S::Sphere>) {
          return {{s.radius, 0.0f, 0.0f}};
        } else if constexpr (std::is_same_v<T, S::Cylinder> || std::is_same_v<T, S::Capsule>) {
          return {{s.half_height, s.radius, 0.0f}};
        } else if constexpr (std::is_same_v<T, S::Cuboid> || std::is_same_v<T, S::Ellipsoid>) {
          return {{s.half_extents.x(), s.half_extents.y(), s.half_extents.z()}};
        } else if constexpr (std::is_same_v<T, S::InfinitePlane>) {
          return {};
        } else if constexpr (std::is_same_v<T, S::HField>) {
          return {{}, s.index};
        } else {
          return {{}, s.id};
        }
      },
      shape.value);
}

py::object collider_record(const core::Collider& collider, const std::vector<core::PhysMaterial>& materials) {
  if (collider.material_index >= materials.size()) tarven_utils::fault("invalid physical material index");
  const core::PhysMaterial& material = materials[collider.material_index];
  const SizeAndAsset shape = size_and_asset(collider.shape);
  const Eigen::Quaternionf& q = collider.rotation;
  const std::array<float, 4> rotation{q.x(), q.y(), q.z(), q.w()};
  const std::array<float, 3> unit_scale{1.0f, 1.0f, 1.0f};
  return make_record<ColliderRecord>(
      low::entity(collider.parent), py::int_(collider.shape.tag()), float_list(shape.size),
      float_list({collider.translation.data(), 3}), float_list(rotation), py::int_(collider.priority),
      low::force_desc(material.contact_model), float_list({material.friction.data(), 3}),
      make_record<CollisionMaskRecord>(py::int_(collider.collision_mask.collide_group),
                                       py::int_(collider.collision_mask.collide_with)),
      py::int_(shape.asset_index), float_list(unit_scale), py::float_(collider.margin), py::float_(collider.gap),
      py::int_(material.condim), py::float_(material.force_mix));
}

}  // namespace

void add_collider_properties(low::LowSceneModelClass& cls) {
  cls.def_property_readonly(
      "colliders",
      [](const low::PyLowSceneModel& self) {
        const auto& model = low::compiled_model(self);
        const auto& materials = model.store().get<core::PhysMaterials>().materials;
        py::list out;
        for (const auto& collider : model.store().get<tarvensim_core::model::scene::LowPhyScene>().colliders) {
          out.append(collider_record(collider, materials));
        }
        return out;
      },
      "List[Collider]: The colliders of the model.");
  cls.def_property_readonly(
      "collider_local_aabbs",
      [](const low::PyLowSceneModel& self) {
        py::list out;
        for (const auto& bound : core::local_bounds_of_colliders(low::compiled_model(self))) {
          out.append(make_record<ColliderBoundRecord>(float_list({bound.bound.min.data(), 3}),
                                                      float_list({bound.bound.max.data(), 3}),
                                                      py::int_(bound.index), py::bool_(bound.infinite)));
        }
        return out;
      },
      "List[ColliderBound]: The bounds of each collider's shape in the shape's own frame.\n\n"
      "An infinite plane gives zero bounds with `is_plane` set.");
}

}  // namespace tarvensim_python::collider
