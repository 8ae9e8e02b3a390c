#include "low/raycast/raycast_functions.hpp"

#include "binding_kit/arguments.hpp"
#include "binding_kit/recorded_class.hpp"
#include "binding_kit/typed_argument.hpp"
#include "data/scene_data.hpp"
#include "elements/element_support.hpp"
#include "low/raycast/ray_classes.hpp"
#include "model/scene_model.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvensim_broadphase/impls/model/broad_phase_model.hpp"
#include "tarvensim_raycast/raycast_low/raycast_context.hpp"

namespace py = pybind11;

namespace tarvensim_python::low::raycast {

namespace {

using tarvensim_broadphase::impls::model::BroadPhaseModel;

[[noreturn]] void raise(PyObject* type, const char* message) {
  PyErr_SetString(type, message);
  throw py::error_already_set();
}

// The underlying world of position `world_index` of the worlds `data` shows.
std::size_t world_of(const data::PySceneData& data, std::size_t world_index) {
  using Kind = internal::DataIndices::Kind;
  const auto& indices = data.indices;
  if (indices.kind == Kind::One) {
    if (world_index != 0) raise(PyExc_IndexError, "world index out of range for non-batched SceneData");
    return indices.index;
  }
  if (world_index >= data.num_selected()) raise(PyExc_IndexError, "world index out of range");
  return indices.kind == Kind::All ? world_index : (*indices.listed)[world_index];
}

py::object raycast_closest(binding_kit::SceneModelArg model, binding_kit::SceneDataArg data, const PyRaycastInfo& info,
                           py::handle world_index) {
  const auto& scene_model = binding_kit::extract_instance<model::PySceneModel>(model, "model");
  // Another model's data is refused before any world is read.
  const data::PySceneData& scene_data = elements::data_argument(data, scene_model);
  const std::size_t world = world_of(scene_data, binding_kit::extract_usize(world_index, "world_index"));
  tarvensim_raycast::raycast_low::RaycastInfo query{{info.ray.origin, normalized(info.ray.direction)},
                                                    info.max_distance, info.enable_inside_hit};
  // The hit becomes a Python object once the world's guard has ended.
  const auto hit = [&] {
    internal::CellWriter writer(*scene_data.cell);
    if (world >= writer.worlds().size()) raise(PyExc_ValueError, "world index out of range");
    return tarvensim_raycast::raycast_low::raycast_closest(scene_model.model(), writer.worlds()[world], query);
  }();
  // The native text names the broad-phase flag; from Python the way there is the switch.
  if (!hit) {
    raise(PyExc_RuntimeError,
          "immediate raycast needs enable_immediate_raycast(model) and a step of this world since");
  }
  if (!hit->has_value()) return py::none();
  return py::cast(PyRaycastResult{(*hit)->collider, (*hit)->distance, (*hit)->normal});
}

}  // namespace

void add_raycast(py::module_& module) {
  add_ray_classes(module);
  auto info = py::reinterpret_borrow<binding_kit::class_<PyRaycastInfo>>(module.attr("RaycastInfo"));
  info.def(
      "raycast_closest",
      [](const PyRaycastInfo& self, binding_kit::SceneModelArg model, binding_kit::SceneDataArg data,
         py::handle world_index) { return raycast_closest(model, data, PyRaycastInfo(self), world_index); },
      py::arg("model"), py::arg("data"), py::arg("world_index") = 0,
      "raycast_closest($self, model, data, world_index=0)\n"
      "The closest hit of this query in one world of `data`, or None.\n\n"
      "Args:\n    model (SceneModel): the model of `data`.\n    data (SceneData): the worlds.\n"
      "    world_index (int): the world, counted from 0 among the selected ones.\n\n"
      "Returns:\n    Optional[RaycastResult]: the hit, or None when the ray hits nothing.");
  binding_kit::def(
      module, "raycast_closest",
      [](binding_kit::SceneModelArg model, binding_kit::SceneDataArg data, py::handle raycast_info,
         py::handle world_index) {
        if (!py::isinstance<PyRaycastInfo>(raycast_info)) {
          throw py::type_error(std::string("argument 'raycast_info': '") + Py_TYPE(raycast_info.ptr())->tp_name +
                               "' object cannot be converted to 'RaycastInfo'");
        }
        // The query works on a copy, so the caller may change the object afterwards.
        return raycast_closest(model, data, PyRaycastInfo(raycast_info.cast<const PyRaycastInfo&>()), world_index);
      },
      py::arg("model"), py::arg("data"), py::arg("raycast_info"), py::arg("world_index") = 0,
      "raycast_closest(model, data, raycast_info, world_index=0)\n"
      "The closest hit of a ray in one world of `data` (a RaycastResult), or None.\n\n"
      "Needs `enable_immediate_raycast(model)` and a step of that world since.\n\n"
      "Args:\n    model (SceneModel): the model of `data`.\n    data (SceneData): the worlds.\n"
      "    raycast_info (RaycastInfo): the query.\n"
      "    world_index (int): the world, counted from 0 among the selected ones.\n\n"
      "Returns:\n    Optional[RaycastResult]: the hit, or None when the ray hits nothing.");
  binding_kit::def(
      module, "enable_immediate_raycast",
      [](binding_kit::SceneModelArg model) {
        auto& scene_model = binding_kit::extract_instance<model::PySceneModel>(model, "model");
        auto* broad_phase = scene_model.model_mut().store_mut().try_get_mut<BroadPhaseModel>();
        if (broad_phase == nullptr) {
          tarven_utils::fault("Data not found: " + tarvensim_core::anyset::quoted_type_name<BroadPhaseModel>());
        }
        broad_phase->report_flags.workspace = true;
      },
      py::arg("model"), "enable_immediate_raycast(model)\nEnable step-after immediate raycast queries on the model.");
  binding_kit::def(
      module, "is_immediate_raycast_enabled",
      [](binding_kit::SceneModelArg model) {
        const auto& scene_model = binding_kit::extract_instance<model::PySceneModel>(model, "model");
        return scene_model.model().store().get<BroadPhaseModel>().report_flags.workspace.load();
      },
      py::arg("model"),
      "is_immediate_raycast_enabled(model)\n"
      "Return whether step-after immediate raycast queries are enabled on the model.");
}

}  // namespace tarvensim_python::low::raycast
