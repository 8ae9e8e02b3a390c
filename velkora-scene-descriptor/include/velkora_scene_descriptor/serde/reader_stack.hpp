#pragma once

// The readers descend one call per level of nesting of the value they build, so a read
// needs stack in proportion to the depth of its input. Before a read, a loop that
// builds nothing finds that depth (at most one level past the nesting limit, where the
// reader stops); the read then runs with a stack sized for it: the calling thread's when
// enough of it is left, else a thread's of its own. Any depth the readers let through
// then fits, whatever the stack of the calling thread. Each level entered also checks the
// stack left (`stack_allows_level`), so that no depth overflows a stack in any build.

#include <cstddef>
#include <expected>
#include <functional>
#include <string>

namespace velkora_scene_descriptor::serde {

/// Values this shallow read on the calling thread without asking how much of its stack
/// is left: 64 levels take about 80 KiB, under a third of the smallest thread stacks.
inline constexpr std::size_t kInlineReadDepth = 64;

/// Stack for a read of a value `depth` levels deep: 1 MiB for everything else, then the
/// levels.
std::size_t stack_for_depth(std::size_t depth);

/// Whether the stack left lets a read enter one more level: 64 KiB, room for the leaf
/// values' and errors' work under any level. The readers refuse a level with the nesting
/// error otherwise, naming the levels reached ("nesting of {n} levels exceeds the stack
/// left to read it").
bool stack_allows_level();

/// Runs `read` of a value `depth` levels deep with `stack_for_depth(depth)` of stack: on
/// this thread when the value is shallow or that much of its stack is left, else on a
/// new thread with that stack, waited for (an exception leaving `read` is rethrown here).
/// Fails with "cannot start a thread with {n} MiB of stack: {why}".
std::expected<void, std::string> run_with_stack(std::size_t depth, const std::function<void()>& read);

}  // namespace velkora_scene_descriptor::serde
