#pragma once

// The whole-model compile: the section steps in their fixed order, the simulation options
// and statistic, the assembly of the World, the merge of the body tree and validation.

#include <common_compiler/include_checker.hpp>
#include <common_compiler/load.hpp>
#include <mjcf_parser/elements/mujoco.hpp>
#include <velkora_scene_descriptor/world.hpp>

#include "mjcf2vsd/common.hpp"
#include "mjcf2vsd/compile/custom.hpp"
#include "mjcf2vsd/context.hpp"

#include <filesystem>
#include <optional>
#include <vector>

namespace mjcf2vsd::compile {

/// `SimulateOption` from the folded <option> (absent: every attribute unset) and the
/// solver settings of <custom>. Fails only when the override's o_solimp breaks the
/// impedance conditions.
common::Result<velkora_scene_descriptor::physics::SimulateOption> compile_simulate_option(
    const std::optional<mjcf_parser::model::MjcfOption>& option, const custom::VelkoraOptions& velkora);

/// extent e -> (e, e, e); center copied; both absent without <statistic>.
velkora_scene_descriptor::others::SceneStatistic compile_statistic(
    std::vector<mjcf_parser::model::SceneStatistic> sections);

/// The model compile (`Mujoco::compile`).
common::Result<velkora_scene_descriptor::World> compile(mjcf_parser::model::Mujoco mujoco,
                                                        const context::WorldContext& context);

/// The last stage of the entry points: compile options from <compiler>, the World
/// context, the model compile.
common::Result<velkora_scene_descriptor::World> compile_mujoco(
    mjcf_parser::model::Mujoco mujoco, const std::optional<std::filesystem::path>& source_path,
    const common_compiler::AsyncLoad2Buf& loader, common_compiler::CycleIncludeChecker& include_checker);

}  // namespace mjcf2vsd::compile
