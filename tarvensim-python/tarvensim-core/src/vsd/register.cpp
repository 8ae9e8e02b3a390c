#include "vsd/register.hpp"

#include "vsd/damping_type.hpp"

namespace tarvensim_python::vsd {

void fill_vsd(pybind11::module_& vsd) { add_damping_type(vsd); }

}  // namespace tarvensim_python::vsd
