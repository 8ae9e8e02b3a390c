#pragma once

// Fixed tendons of the `<tendon>` sections to the scene descriptor's joint tendons.

#include <vector>

#include "mjcf2vsd/common.hpp"
#include "mjcf2vsd/context.hpp"
#include "mjcf_parser/elements/tendon.hpp"
#include "velkora_scene_descriptor/tendon.hpp"

namespace mjcf2vsd::compile::tendon {

/// One fixed tendon; only `auto_limits` of the options is read.
common::Result<velkora_scene_descriptor::tendon::JointTendon> compile(const mjcf_parser::model::Fixed& fixed,
                                                                      const context::CompileOptions& options);

/// Folds the sections (fixed lists appended in document order) and compiles every fixed
/// tendon; the first error ends the compile.
common::Result<std::vector<velkora_scene_descriptor::tendon::JointTendon>> compile(
    std::vector<mjcf_parser::model::Tendon> sections, const context::CompileOptions& options);

}  // namespace mjcf2vsd::compile::tendon
