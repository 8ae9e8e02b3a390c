// The record class `LowContact`, with its text form.

#include <array>

#include <fmt/format.h>

#include "low/low_contact.hpp"
#include "binding_kit/recorded_class.hpp"
#include "low/records.hpp"
#include "tarven_utils/text.hpp"

namespace py = pybind11;

namespace tarvensim_python::low {

namespace {

// "LowContact(collider_index_a=1, collider_index_b=4, normal=[0.0, 0.0, 1.0], depth=0.25)":
// the normal in the floats' debug form, the depth in their display form.
std::string contact_text(const Record<LowContactRecord>& contact) {
  const py::tuple& v = contact.values;
  std::array<float, 3> normal{};
  const py::list normal_list = v[2].cast<py::list>();
  for (std::size_t i = 0; i < normal.size(); ++i) normal[i] = normal_list[i].cast<float>();
  return fmt::format("LowContact(collider_index_a={}, collider_index_b={}, normal={}, depth={})",
                     v[0].cast<std::uint64_t>(), v[1].cast<std::uint64_t>(),
                     tarven_utils::text::debug(std::span<const float>(normal)),
                     tarven_utils::text::display(v[3].cast<float>()));
}

}  // namespace

void add_low_contact(py::module_& module) {
  add_record_class<LowContactRecord>(module);
  auto cls = py::reinterpret_borrow<binding_kit::class_<Record<LowContactRecord>>>(module.attr("LowContact"));
  cls.def("__repr__", &contact_text);
}

}  // namespace tarvensim_python::low
