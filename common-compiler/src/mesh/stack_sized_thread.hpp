#pragma once

// Third-party readers that recurse once per level of their input (assimp's COLLADA
// parser down nested <node> elements, tinygltf down nested JSON values) run with a stack
// sized for the depth their input was scanned to have: the calling thread's when enough
// of it is left, else a thread's of their own. Every depth the readers let through then
// fits, whatever the stack of the calling thread.

#include <cstddef>
#include <expected>
#include <functional>
#include <string>

namespace common_compiler::mesh {

/// A stack for a reader that takes `bytes_per_level` per level of input `depth` levels
/// deep: 1 MiB for everything else, then the levels.
std::size_t stack_for_depth(std::size_t depth, std::size_t bytes_per_level);

/// Runs `work` with `stack_bytes` of stack: on this thread when that much of its stack is
/// left, else on a new thread with that stack, waited for (an exception leaving `work` is
/// rethrown here). Fails with "cannot start a thread with {n} MiB of stack: {why}".
std::expected<void, std::string> run_with_stack(std::size_t stack_bytes, const std::function<void()>& work);

}  // namespace common_compiler::mesh
