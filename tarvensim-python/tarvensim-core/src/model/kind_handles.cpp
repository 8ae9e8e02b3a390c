/*
 * Hands out element handles on demand through one weakly kept slot per element; the list and the
 * checked lookup both end in the unchecked operator.
 */
#include "model/kind_handles.hpp"

#include <stdexcept>
#include <string>

#include "binding_kit/weak_reference.hpp"

namespace py = pybind11;

namespace tarvensim_python::model {

py::object KindHandles::operator[](std::size_t i) const {
  return binding_kit::weakly_kept((*slots_)[i], [&] { return kind_->make(model_, i); });
}

py::object KindHandles::at(std::size_t i) const {
  // With 3 slots, i = 3 throws before the unchecked slot access.
  if (i >= size()) {
    throw std::out_of_range("handle index " + std::to_string(i) + " out of range (length " +
                            std::to_string(size()) + ")");
  }
  return (*this)[i];
}

py::list KindHandles::list() const {
  py::list list;
  for (std::size_t i = 0; i < size(); ++i) list.append((*this)[i]);
  return list;
}

}  // namespace tarvensim_python::model
