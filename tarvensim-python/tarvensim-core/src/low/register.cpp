#include "low/register.hpp"

#include "low/low_data.hpp"
#include "low/low_enums.hpp"
#include "low/low_scene_model.hpp"

namespace py = pybind11;

namespace tarvensim_python::low {

void fill_low(py::module_& low) {
  add_low_data(low);
  add_low_scene_model(low);
  add_low_enums(low);
}

}  // namespace tarvensim_python::low
