#include "velkora_scene_descriptor/serde/reader_stack.hpp"

#include "tarven_utils/stack_sized_call.hpp"

namespace velkora_scene_descriptor::serde {

namespace {

// The record, list and optional readers take 1,080 bytes of stack per level of a JSON
// link chain and 1,136 to 1,240 of a MessagePack one (object and array forms, measured
// with chains of 2,000 to 6,000 links, two levels each, in an -O1 build); a read takes
// 4 KiB per level, room for the larger frames of an unoptimised or sanitized build.
constexpr std::size_t kStackPerLevel = 4096;

}  // namespace

std::size_t stack_for_depth(std::size_t depth) { return tarven_utils::stack_for_depth(depth, kStackPerLevel); }

std::expected<void, std::string> run_with_stack(std::size_t depth, const std::function<void()>& read) {
  if (depth <= kInlineReadDepth) {
    read();
    return {};
  }
  return tarven_utils::run_with_stack(stack_for_depth(depth), read);
}

}  // namespace velkora_scene_descriptor::serde
