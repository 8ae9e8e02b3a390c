#include "low/conversions.hpp"

#include <cmath>

#include "low/low_enums.hpp"
#include "low/records.hpp"

namespace py = pybind11;

namespace tarvensim_python::low {

py::list float_list(std::span<const float> values) {
  py::list out(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) out[i] = py::float_(values[i]);
  return out;
}

std::array<float, 4> quaternion_of(const Eigen::Matrix3f& m) {
  const float trace = m(0, 0) + m(1, 1) + m(2, 2);
  if (trace > 0.0f) {
    const float s = 2.0f * std::sqrt(trace + 1.0f);
    return {(m(2, 1) - m(1, 2)) / s, (m(0, 2) - m(2, 0)) / s, (m(1, 0) - m(0, 1)) / s, s / 4.0f};
  }
  if (m(0, 0) > m(1, 1) && m(0, 0) > m(2, 2)) {
    const float s = 2.0f * std::sqrt(1.0f + m(0, 0) - m(1, 1) - m(2, 2));
    return {s / 4.0f, (m(0, 1) + m(1, 0)) / s, (m(0, 2) + m(2, 0)) / s, (m(2, 1) - m(1, 2)) / s};
  }
  if (m(1, 1) > m(2, 2)) {
    const float s = 2.0f * std::sqrt(1.0f + m(1, 1) - m(0, 0) - m(2, 2));
    return {(m(0, 1) + m(1, 0)) / s, s / 4.0f, (m(1, 2) + m(2, 1)) / s, (m(0, 2) - m(2, 0)) / s};
  }
  const float s = 2.0f * std::sqrt(1.0f + m(2, 2) - m(0, 0) - m(1, 1));
  return {(m(0, 2) + m(2, 0)) / s, (m(1, 2) + m(2, 1)) / s, s / 4.0f, (m(1, 0) - m(0, 1)) / s};
}

py::object force_desc(const tarvensim_core::model::constraint::ConstraintForceModel& model) {
  const auto kind = static_cast<std::uint8_t>(model.kind);
  return make_record<ForceDescRecord>(py::cast(ForceTypeValue{kind}), float_list(model.params));
}

py::object entity(bool link, std::uint64_t index) {
  return make_record<EntityRecord>(py::str(link ? "link" : "mocap"), py::int_(index));
}

}  // namespace tarvensim_python::low
