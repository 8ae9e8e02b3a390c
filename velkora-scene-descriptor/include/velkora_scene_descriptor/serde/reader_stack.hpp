#pragma once

// The MessagePack reader descends one call per level of nesting, up to its budget of
// 1024 levels; a value nested that deep needs about a megabyte of stack, more than a
// thread started with a small stack (a Python thread after `threading.stack_size`, say)
// has. Reads therefore run on a thread of their own whose stack holds the whole budget.

#include <cstddef>
#include <functional>

namespace velkora_scene_descriptor::serde {

/// Bytes of stack that a read nested to the whole budget stays well within.
inline constexpr std::size_t kReaderStackBytes = 16 * 1024 * 1024;

/// Runs `read` on a new thread with `kReaderStackBytes` of stack and waits for it; what
/// `read` throws is thrown here. Where no thread can start, `read` runs on the calling
/// thread.
void on_reader_stack(const std::function<void()>& read);

}  // namespace velkora_scene_descriptor::serde
