#include "ik/register.hpp"

#include "ik/ik_chain.hpp"
#include "ik/ik_solvers.hpp"

namespace tarvensim_python::ik {

void fill_ik(pybind11::module_& ik) {
  add_ik_chain(ik);
  add_ik_solvers(ik);
}

}  // namespace tarvensim_python::ik
