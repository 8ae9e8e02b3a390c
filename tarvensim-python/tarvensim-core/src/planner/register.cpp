#include "planner/register.hpp"

#include "planner/goals.hpp"
#include "planner/request.hpp"

namespace tarvensim_python::planner {

void fill_planner(pybind11::module_& planner) {
  add_goals(planner);
  add_motion_plan_request(planner);
}

}  // namespace tarvensim_python::planner
