/*
 * Adds a method to the Python class SceneModel that reads the net contact wrench on selected
 * links, world by world. A call checks that the data belongs to the model and that contact forces
 * are being reported, then turns the index argument into link numbers and plans how repeated links
 * share a row. For each world, the query routine fills a block of six floats per link, and the
 * repeats are copied within that block. The result lands in a new array or in the one the caller
 * passed.
 */
#include "elements/contact/link_contact_forces.hpp"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include <pybind11/numpy.h>

#include "binding_kit/recorded_class.hpp"
#include "binding_kit/typed_argument.hpp"
#include "data/scene_data.hpp"
#include "elements/element_support.hpp"
#include "elements/world_values.hpp"
#include "model/link_states.hpp"
#include "model/scene_model.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvensim_collision/low/model/contact_model.hpp"
#include "tarvensim_collision/query/link_net_contact_wrenches.hpp"
#include "tarvensim_hl/model/scene_tree_viewer.hpp"

namespace py = pybind11;

namespace tarvensim_python::elements {

namespace {

using tarvensim_core::data::InstanceState;

binding_kit::Float32Array get_link_net_contact_forces(const py::object& self, binding_kit::SceneDataArg data,
                                                      binding_kit::IndicesArg indices, binding_kit::OutArrayArg out) {
  const data::PySceneData& scene_data = data_argument(data, scene_model_of(self));
  const auto& scene_model = self.cast<const model::PySceneModel&>();
  const auto& contact = scene_model.model().store().get<tarvensim_collision::low::model::ContactModel>();
  // Tested before the indices are resolved, so a disabled report is the error raised even when an
  // index is also bad.
  if (!contact.report_flags.contact_forces.load()) {
    PyErr_SetString(PyExc_RuntimeError,
                    "contact force report is disabled; enable it via `model.reports.contact_forces = True` and step "
                    "the simulation before reading link net contact forces.");
    throw py::error_already_set();
  }
  const std::vector<std::size_t> resolved = model::resolve_link_indices(indices, scene_model.num_links());
  const std::vector<std::uint64_t> links(resolved.begin(), resolved.end());
  // The wrench routine fills one row per link, the row of its last occurrence;
  // every other occurrence of that link copies it, so a repeated index reads the
  // same wrench wherever it stands, as in the other link getters.
  std::vector<std::size_t> filled_row(links.size());
  std::unordered_map<std::uint64_t, std::size_t> last_row;
  // Walking from the back makes try_emplace keep the last position of each link, because later
  // inserts of the same key change nothing. For links [4, 2, 4] this gives filled_row [2, 1, 2].
  for (std::size_t k = links.size(); k-- > 0;) filled_row[k] = last_row.try_emplace(links[k], k).first->second;
  const tarvensim_hl::model::SceneTreeViewer viewer(scene_model.model());
  // The function holds references to the locals above, so it must not outlive this call.
  const auto body = [&](std::span<float> chunk, const InstanceState& world) {
    const auto filled = tarvensim_collision::query::fill_link_net_contact_wrenches(viewer, world, links, chunk);
    if (!filled) tarven_utils::fault(filled.error().message());
    for (std::size_t k = 0; k < links.size(); ++k) {
      // With filled_row [2, 1, 2], floats 12 to 17 are copied over floats 0 to 5. A source row has
      // filled_row[k] == k and is never overwritten, so the order of the copies does not matter.
      if (filled_row[k] != k) std::ranges::copy(chunk.subspan(6 * filled_row[k], 6), chunk.begin() + 6 * k);
    }
  };
  const std::vector<std::size_t> item{links.size(), 6};
  if (out.is_none()) return scene_data.build_array(item, body);
  return scene_data.fill_array(out, item, body);
}

}  // namespace

void add_link_contact_forces(py::module_& module) {
  // Borrows the class object already in the module, so SceneModel has to be registered before this
  // function runs.
  auto cls = py::reinterpret_borrow<binding_kit::class_<model::PySceneModel>>(module.attr("SceneModel"));
  cls.def("get_link_net_contact_forces", &get_link_net_contact_forces, py::arg("data"),
          py::arg("indices") = py::none(), py::arg("out") = py::none(),
          "get_link_net_contact_forces($self, data, indices=None, out=None)\n"
          "The net contact wrench on each selected link in each world: float32 (*data.shape, N, 6), rows\n"
          "[fx, fy, fz, tx, ty, tz] in world axes, the moment about the link's centre of mass. Needs\n"
          "`model.reports.contact_forces = True` before the step that produced the contacts.");
}

}  // namespace tarvensim_python::elements
