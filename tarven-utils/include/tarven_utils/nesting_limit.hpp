#pragma once

// How deep the readers of model and mesh files let their input nest. One limit for every
// format, so that a model that loads from one format loads from the others: deep enough
// for any chain a user builds (ropes, cables and snakes of many thousand links), shallow
// enough that a hostile file is refused before it costs much memory. Readers walk their
// trees with explicit stacks, so the limit guards memory and time, not the call stack.

#include <cstddef>
#include <string>

namespace tarven_utils {

/// Elements, prims, nodes or values may nest this deep; one level more is an error.
inline constexpr std::size_t kMaxNestingDepth = 100'000;

/// "nesting deeper than 100000 levels": the message of a reader that met one level more.
std::string nesting_too_deep_message();

/// "nesting of {levels} levels exceeds the stack left to read it": the message of a reader
/// that recurses once per level and met a level its thread's stack has no room for, short
/// of the count limit.
std::string nesting_outruns_stack_message(std::size_t levels);

}  // namespace tarven_utils
