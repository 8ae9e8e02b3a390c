/*
 * Exposes two report switches of a model as Python properties. A `ReportFlags` object stores only
 * its model, so each read goes through `flags` and each write through `flags_mut` to the model's
 * one ContactModel record. Objects taken from the same model therefore share their settings.
 * `SceneModel` must already be in the module, because the last step adds the `reports` property to
 * it.
 */
#include "elements/report_flags.hpp"

#include "binding_kit/arguments.hpp"
#include "binding_kit/recorded_class.hpp"
#include "elements/rw_property.hpp"
#include "model/scene_model.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvensim_collision/low/model/contact_model.hpp"

namespace py = pybind11;

namespace tarvensim_python::elements {

namespace {

using tarvensim_collision::low::model::ContactModel;
using tarvensim_collision::low::model::ReportFlags;

const ReportFlags& flags(const PyReportFlags& reports) {
  return reports.model.cast<const model::PySceneModel&>().model().store().get<ContactModel>().report_flags;
}

// The mutable lookup returns a pointer that is null when the store has no ContactModel; it is
// tested here because the function hands back a reference, which cannot express absence.
ReportFlags& flags_mut(const PyReportFlags& reports) {
  auto* contact = reports.model.cast<model::PySceneModel&>().model_mut().store_mut().try_get_mut<ContactModel>();
  if (contact == nullptr) {
    tarven_utils::fault("Data not found: " + tarvensim_core::anyset::quoted_type_name<ContactModel>());
  }
  return contact->report_flags;
}

}  // namespace

void add_report_flags(py::module_& module) {
  binding_kit::class_<PyReportFlags> cls(
      module, "ReportFlags",
      "Toggles for runtime report generation, accessed via :attr:`tarvensim.SceneModel.reports`.\n\n"
      "Reports are per-world snapshots taken after a step, for debugging, visualisation and queries.\n"
      "Each toggle is a model-wide persistent switch; its report is produced starting from the next step.");
  def_rw_property(cls, "contact_forces",
                  binding_kit::function([](const PyReportFlags& r) { return flags(r).contact_forces.load(); }),
                  binding_kit::function([](const PyReportFlags& r, py::handle value) {
                    // The right side of an assignment is evaluated first (since C++17), so a value
                    // that is no bool raises before the model is opened for writing.
                    flags_mut(r).contact_forces = binding_kit::extract_bool(value, "value");
                  }),
                  "bool: Whether the contact-force report is enabled.\n\n"
                  "Enable it before reading link net contact forces; the report is produced from the next step on.");
  def_rw_property(
      cls, "contacting_geoms",
      binding_kit::function([](const PyReportFlags& r) { return flags(r).contacting_geoms.load(); }),
      binding_kit::function([](const PyReportFlags& r, py::handle value) {
        // Converted before `flags_mut` is called, so a refused value changes neither switch.
        const bool on = binding_kit::extract_bool(value, "value");
        ReportFlags& switches = flags_mut(r);
        // Switching the report off clears this flag alone: after True and then False,
        // `contacting_geoms` is false and `need_contacting_pairs` is still true.
        switches.contacting_geoms = on;
        // The report is built from the collider-to-contact map, which then stays on.
        if (on) switches.need_contacting_pairs = true;
      }),
      "bool: Whether the contacting-geoms report is enabled.\n\n"
      "Enable it before ContactQuery.contacting_geoms returns results; the report is produced from the next step on.");
  // `reinterpret_borrow` does not check the type; it relies on `SceneModel` having been bound for
  // PySceneModel.
  auto scene_model = py::reinterpret_borrow<binding_kit::class_<model::PySceneModel>>(module.attr("SceneModel"));
  scene_model.def_property_readonly(
      "reports", [](const py::object& self) { return PyReportFlags{self}; },
      "ReportFlags: The report switches of this model (a new object bound to it on every access).");
}

}  // namespace tarvensim_python::elements
