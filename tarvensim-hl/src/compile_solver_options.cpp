/*
 * Translates the descriptor's simulation options into the engine's options and adds them to the
 * model. A bad timestep or an override contact force that fails its check ends the step with an
 * error, so no options module is added. The other fields are copied over or mapped without a check
 * here.
 */
#include "tarvensim_hl/compile/options/compile_solver_options.hpp"

#include <cmath>

#include <fmt/core.h>

#include "force_model.hpp"
#include "tarvensim_hl/compile/force_model_check.hpp"
#include "tarven_utils/text.hpp"

namespace tarvensim_hl::compile::options {

using tarvensim_core::model::options::Options;
using velkora_scene_descriptor::physics::SolverType;

namespace {

/// Engine solver numbering: PGS 0, PVSOR 1, PSOR 2, Newton 3.
std::uint8_t engine_solver_type(SolverType type) {
  switch (type) {
    case SolverType::PGS:
      return 0;
    case SolverType::PGSIMPR:
      return 1;
    case SolverType::Newton:
      return 3;
  }
  // Reached only by a value outside the named enumerators, which is then treated like PGS.
  return 0;
}

}  // namespace

std::expected<Options, vsd2model::CompileError> compile_options(
    const velkora_scene_descriptor::physics::SimulateOption& option) {
  // The positive test is negated as a whole, so NaN is refused along with zero, negative and
  // infinite values.
  if (!(std::isfinite(option.timestep) && option.timestep > 0.0f)) {
    return std::unexpected(vsd2model::CompileError(vsd2model::InvalidScene{fmt::format(
        "Invalid timestep {}: must be positive and finite", tarven_utils::text::display(option.timestep))}));
  }
  Options options;
  options.shape_axis = 2;
  options.max_iterations = option.constraint_solver_iterations;
  options.relaxation_factor = 1.0f;
  options.solver_tolerance = option.constraint_solver_tolerance;
  options.solver_type = engine_solver_type(option.solver_type);
  // Without an override the field keeps the default that Options gives it.
  if (option.override_friction) {
    const auto& f = *option.override_friction;
    options.contact_overrides.override_friction = Eigen::Vector3f(f[0], f[1], f[2]);
  }
  if (option.override_contact_force) {
    // The conversion comes first because the check works on the engine's form of the model.
    options.override_contact_force = detail::to_engine_force_model(*option.override_contact_force);
    // Every contact row evaluates the override mid-step.
    if (auto checked = check_force_model(*options.override_contact_force, "override_contact_force"); !checked) {
      return std::unexpected(std::move(checked.error()));
    }
  }
  options.disable_constraints = option.disable_constraints;
  options.disable_frictionloss = option.disable_frictionloss;
  options.disable_limit = option.disable_limit;
  options.disable_damping = option.disable_damping;
  options.disable_contacts = option.disable_contacts;
  options.safty_damping_clamp = option.safty_damping_clamp;
  options.timestep = option.timestep;
  // The fallback depends on whether gravity is present, not on its value: an explicit (0, 0, 0) is
  // kept, and only a missing vector becomes 9.81 along negative z.
  options.gravity = option.gravity ? Eigen::Vector3f((*option.gravity)[0], (*option.gravity)[1], (*option.gravity)[2])
                                   : Eigen::Vector3f(0.0f, 0.0f, -9.81f);
  // A separate flag: setting it leaves the gravity vector above as it is.
  options.disable_gravity = option.disable_gravity;
  return options;
}

vsd2model::BuildResult CompileSolverOptions::build(vsd2model::BuildContext& context) {
  auto options = compile_options(context.world.simulate_option);
  if (!options) return std::unexpected(std::move(options.error()));
  context.model.add_module(std::move(*options));
  return {};
}

}  // namespace tarvensim_hl::compile::options
