#include "low/low_data.hpp"

#include "binding_kit/gc_support.hpp"
#include "binding_kit/recorded_class.hpp"
#include "binding_kit/weak_reference.hpp"
#include "elements/element_support.hpp"
#include "tarven_utils/fault.hpp"

namespace py = pybind11;

namespace tarvensim_python::low {

namespace {

constexpr const char* kLowDataDoc = R"(Low-level simulation data object.

This class provides low-level access to the simulation data, including DoF positions,
velocities, and other low-level data.

Made on the first read of `data.low`; while it lives, `data.low` and the `low` of
every view taken from `data` are this one object, which keeps `data` alive.
)";

}  // namespace

void add_low_data(py::module_& module) {
  binding_kit::class_<PyLowData> cls(module, "LowData", kLowDataDoc, binding_kit::gc_members<&PyLowData::data>());
  elements::refuse_construction(cls, "LowData");
  add_low_data_members(cls);
}

void add_scene_data_low(binding_kit::class_<data::PySceneData>& cls) {
  cls.def_property_readonly(
      "low",
      [](py::handle self) {
        const auto& data = self.cast<const data::PySceneData&>();
        if (!data.low) tarven_utils::fault("missing low data");
        return binding_kit::weakly_kept(*data.low, [&] {
          py::object outermost = data.root ? data.root : py::reinterpret_borrow<py::object>(self);
          return py::cast(PyLowData{std::move(outermost)});
        });
      },
      "LowData: The low-level data of these worlds; every view of them returns the same object.\n\n"
      "Note:\n    Only modify the low-level data if you understand the implications.\n"
      "    Incorrect modifications may lead to unstable simulation behavior.");
}

}  // namespace tarvensim_python::low
