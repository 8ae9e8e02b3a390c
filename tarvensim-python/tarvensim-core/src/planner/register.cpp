#include "planner/register.hpp"

#include "planner/diagnostics.hpp"
#include "planner/goals.hpp"
#include "planner/motion_planner.hpp"
#include "planner/request.hpp"
#include "planner/result.hpp"
#include "planner/trajectory.hpp"

namespace tarvensim_python::planner {

void fill_planner(pybind11::module_& planner) {
  add_goals(planner);
  add_motion_plan_request(planner);
  add_diagnostics(planner);
  add_trajectories(planner);
  add_motion_plan_result(planner);
  add_motion_planner(planner);
}

}  // namespace tarvensim_python::planner
