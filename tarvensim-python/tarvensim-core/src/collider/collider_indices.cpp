#include <algorithm>
#include <optional>

#include "binding_kit/element_key.hpp"
#include "collider/collider_properties.hpp"
#include "tarvensim_broadphase/impls/model/broad_phase_model.hpp"
#include "tarvensim_core/model/model.hpp"
#include "tarvensim_hl/model/apparent/apparent_model.hpp"
#include "tarvensim_hl/model/scene_tree_viewer.hpp"

namespace py = pybind11;

namespace tarvensim_python::collider {

namespace {

constexpr const char* kGetColliderIndicesDoc = R"(get_collider_indices($self, key)
Get the collider indices by geom name or index.

Args:
    key (str or int): Name or index of the geom.

Returns:
    Optional[List[int]]: Indices of the colliders belong to the geom, or `None` if not
    found.

Note:
    One high-level geom may decompose into multiple low-level colliders.)";

// The geom a key names: a str is a geom name, a non-negative integer a geom index;
// none when the model has no such geom.
std::optional<std::uint64_t> geom_index(const tarvensim_hl::model::apparent::ApparentModel& apparent,
                                        py::handle key) {
  const auto count = std::min(apparent.geoms.size(), apparent.geom_low_maps.size());
  const auto index = binding_kit::element_index(key, "key", apparent.geom_names, 0, count);
  if (!index) return std::nullopt;
  return static_cast<std::uint64_t>(*index);
}

py::object get_collider_indices(const low::PyLowSceneModel& self, py::handle key) {
  const tarvensim_hl::model::SceneTreeViewer viewer(low::compiled_model(self));
  const auto geom = geom_index(viewer.apparent(), key);
  if (!geom) return py::none();
  const auto view = viewer.geom(*geom);
  if (view.collider_count == 0) return py::none();
  py::list out;
  for (std::uint64_t i = 0; i < view.collider_count; ++i) out.append(view.first_collider + i);
  return out;
}

}  // namespace

void add_collider_lookups(low::LowSceneModelClass& cls) {
  cls.def("get_collider_indices", &get_collider_indices, py::arg("key"), kGetColliderIndicesDoc);
  cls.def_property_readonly(
      "pairs_to_ignore",
      [](const low::PyLowSceneModel& self) {
        const auto& broad_phase =
            low::compiled_model(self).store().get<tarvensim_broadphase::impls::model::BroadPhaseModel>();
        py::list out;
        for (const auto& pair : broad_phase.collision_ignores) {
          out.append(py::make_tuple(static_cast<std::uint32_t>(pair.low), static_cast<std::uint32_t>(pair.high)));
        }
        return out;
      },
      "List[Tuple[int, int]]: The pairs of colliders to ignore.");
}

}  // namespace tarvensim_python::collider
