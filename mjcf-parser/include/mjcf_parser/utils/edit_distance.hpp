#pragma once

// How far apart two names are, to recognise a misspelt one.

#include <cstddef>
#include <string_view>

namespace mjcf_parser::utils {

/// The optimal string alignment distance: the fewest insertions, deletions,
/// substitutions and swaps of two adjacent bytes that turn `a` into `b`, no part
/// edited twice ("rnage" is 1 from "range").
std::size_t edit_distance(std::string_view a, std::string_view b);

}  // namespace mjcf_parser::utils
