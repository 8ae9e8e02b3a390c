#include "low/low_scene_model.hpp"

#include "binding_kit/gc_support.hpp"
#include "binding_kit/recorded_class.hpp"
#include "collider/collider_properties.hpp"
#include "elements/element_support.hpp"
#include "low/model_properties.hpp"
#include "tarven_utils/fault.hpp"

namespace py = pybind11;

namespace tarvensim_python::low {

namespace {

constexpr const char* kLowSceneModelDoc = R"(Low-level scene model.

Returned by `SceneModel.low`: while it lives, that is this one object, which keeps
the SceneModel alive.
)";

}  // namespace

const tarvensim_core::model::Model& compiled_model(const PyLowSceneModel& low) {
  return elements::scene_model_of(low.model).model();
}

const tarvensim_core::model::scene::LowPhyScene& scene_of(const PyLowSceneModel& low) {
  return compiled_model(low).store().get<tarvensim_core::model::scene::LowPhyScene>();
}

py::object new_low_scene_model(const py::object& model) {
  try {
    return py::cast(PyLowSceneModel{model});
  } catch (const py::cast_error&) {
    // Only when the class is not registered: the module start-up did not finish.
    tarven_utils::fault("Failed to create PyLowSceneModel");
  }
}

void add_low_scene_model(py::module_& module) {
  binding_kit::class_<PyLowSceneModel> cls(module, "LowSceneModel", kLowSceneModelDoc,
                                           binding_kit::gc_members<&PyLowSceneModel::model>());
  elements::refuse_construction(cls, "LowSceneModel");
  add_link_properties(cls);
  add_joint_properties(cls);
  add_tendon_properties(cls);
  add_equality_properties(cls);
  add_actuator_properties(cls);
  add_sensor_properties(cls);
  collider::add_collider_properties(cls);
  collider::add_collider_lookups(cls);
  collider::add_convex_hulls_property(cls);
  add_constraints_report_property(cls);
}

void add_scene_model_low(binding_kit::class_<model::PySceneModel>& cls) {
  cls.def_property_readonly(
      "low",
      [](const py::object& self) { return self.cast<model::PySceneModel&>().low(self); },
      "LowSceneModel: The low-level view of this model (the same object while it lives).");
}

}  // namespace tarvensim_python::low
