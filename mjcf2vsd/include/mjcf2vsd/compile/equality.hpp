#pragma once

// `<equality>` sections to the scene descriptor's equality-constraint set.

#include <expected>
#include <vector>

#include "common_compiler/error.hpp"
#include "mjcf_parser/elements/equality.hpp"
#include "velkora_scene_descriptor/constraint/equality_constraint_set.hpp"

namespace mjcf2vsd::compile::equality {

/// Converts one folded section: every connect, then every joint constraint, then every
/// weld, each in document order. The first failing connect (then weld) is the error.
std::expected<velkora_scene_descriptor::constraint::EqualityConstraintSet, common_compiler::error::LoadError>
compile_equality_constraints(const mjcf_parser::model::EqualitySet& equality);

/// Folds the sections (later lists appended in document order) and converts them;
/// no section gives an empty set.
std::expected<velkora_scene_descriptor::constraint::EqualityConstraintSet, common_compiler::error::LoadError> compile(
    std::vector<mjcf_parser::model::EqualitySet> sections);

}  // namespace mjcf2vsd::compile::equality
