#pragma once

// Compile step: the scene's simulation options become the engine's `Options`.

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/model/options/options.hpp"
#include "tarvensim_hl/vsd2model/vsd2model_plugin.hpp"
#include "velkora_scene_descriptor/physics/simulate_option.hpp"

namespace tarvensim_hl::compile::options {

/// The `Options` a `SimulateOption` compiles to: shape axis z, relaxation 1, gravity
/// (0, 0, −9.81) when absent, solver PGS → PGS (0), PGSIMPR → PVSOR (1), Newton →
/// Newton (3). A time step that is not positive and finite is an `InvalidScene`
/// error "Invalid timestep {}: must be positive and finite".
std::expected<tarvensim_core::model::options::Options, vsd2model::CompileError> compile_options(
    const velkora_scene_descriptor::physics::SimulateOption& option);

/// No dependencies; adds `Options`.
class CompileSolverOptions final : public vsd2model::PluginBase<CompileSolverOptions> {
public:
  vsd2model::BuildResult build(vsd2model::BuildContext& context) override;
};

}  // namespace tarvensim_hl::compile::options

TARVEN_TYPE_NAME(tarvensim_hl::compile::options::CompileSolverOptions,
                 "tarvensim_hl::compile::options::CompileSolverOptions");
