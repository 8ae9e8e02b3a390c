#include "binding_kit/fault_translation.hpp"

#include "tarven_utils/fault.hpp"

namespace tarvensim_python::binding_kit {

void register_fault(pybind11::module_& module) {
  pybind11::register_exception<tarven_utils::Fault>(module, "Fault", PyExc_BaseException);
}

}  // namespace tarvensim_python::binding_kit
