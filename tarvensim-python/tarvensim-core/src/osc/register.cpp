#include "osc/register.hpp"

#include "osc/osc_solver.hpp"

namespace tarvensim_python::osc {

void fill_osc(pybind11::module_& osc) { add_osc_solver(osc); }

}  // namespace tarvensim_python::osc
