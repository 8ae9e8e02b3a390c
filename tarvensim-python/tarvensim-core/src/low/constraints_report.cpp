#include "binding_kit/arguments.hpp"
#include "binding_kit/recorded_class.hpp"
#include "elements/rw_property.hpp"
#include "low/model_properties.hpp"
#include "model/scene_model.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvensim_core/model/model.hpp"
#include "tarvensim_core/pipeline/constraints/report/constraints_report_model.hpp"

namespace py = pybind11;

namespace tarvensim_python::low {

namespace {

using tarvensim_core::pipeline::constraints::ConstraintsReportModel;

constexpr const char* kDoc = R"(bool: Whether constraint report generation is enabled.

When enabled, each subsequent step records a constraints report into the instance
data; it fills the counts of `LowData.get_debug_constraints`. The switch is
model-wide (every SceneData of this model) and keeps its value until assigned again.
)";

ConstraintsReportModel& switch_of(const PyLowSceneModel& low) {
  auto* report = low.model.cast<model::PySceneModel&>().model_mut().store_mut().try_get_mut<ConstraintsReportModel>();
  if (report == nullptr) {
    tarven_utils::fault("Data not found: " + tarvensim_core::anyset::quoted_type_name<ConstraintsReportModel>());
  }
  return *report;
}

}  // namespace

void add_constraints_report_property(LowSceneModelClass& cls) {
  elements::def_rw_property(cls, "constraints_report",
                            binding_kit::function([](const PyLowSceneModel& self) { return switch_of(self).enabled; }),
                            binding_kit::function([](const PyLowSceneModel& self, py::handle value) {
                              switch_of(self).enabled = binding_kit::extract_bool(value, "value");
                            }),
                            kDoc);
}

}  // namespace tarvensim_python::low
