#pragma once

// The simulator's own solver settings from <custom>, the <extension> plugin table, and
// the limit ranges of compiled tendons.

#include <mjcf_parser/elements/sections.hpp>
#include <velkora_scene_descriptor/extension.hpp>
#include <velkora_scene_descriptor/physics/range.hpp>
#include <velkora_scene_descriptor/physics/simulate_option.hpp>
#include <velkora_scene_descriptor/tendon.hpp>

#include "mjcf2vsd/common.hpp"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace mjcf2vsd::compile::custom {

struct VelkoraOptions {
  std::uint64_t friction_model = 2;
  velkora_scene_descriptor::physics::SolverType solver_type = velkora_scene_descriptor::physics::SolverType::PGS;

  bool operator==(const VelkoraOptions&) const = default;
};

/// Reads the text entries "solver_type" ("pgs", "pgs_impr", "newton") and "friction_model"
/// (an unsigned decimal integer of at most 5); a later entry overrides an earlier one.
common::Result<VelkoraOptions> compile(mjcf_parser::model::Custom custom);

/// Plugin name -> plugin with its instances; a later declaration of a name replaces the earlier.
velkora_scene_descriptor::extension::Extension compile_extension(std::vector<mjcf_parser::model::PluginDeclear> plugins);

/// Name -> limit range of every named tendon that has one.
std::map<std::string, velkora_scene_descriptor::physics::Range> get_tendon_ranges(
    const std::vector<velkora_scene_descriptor::tendon::JointTendon>& tendons);

}  // namespace mjcf2vsd::compile::custom
