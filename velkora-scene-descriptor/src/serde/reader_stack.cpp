#include "velkora_scene_descriptor/serde/reader_stack.hpp"

#include "tarven_utils/stack_sized_call.hpp"

namespace velkora_scene_descriptor::serde {

namespace {

// The record, list and optional readers take, per level of a link chain (JSON and
// MessagePack, object and array forms, measured with chains of 5,000 and 50,000 links, two
// levels each): 1,080 to 1,248 bytes of stack in a release build, 1,648 to 2,016 in a debug
// one (-O0) and 4,112 to 4,320 under AddressSanitizer. A read takes about twice that.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kStackPerLevel = 8192;
#else
constexpr std::size_t kStackPerLevel = 4096;
#endif

constexpr std::size_t kLevelReserve = 64 * 1024;

}  // namespace

std::size_t stack_for_depth(std::size_t depth) { return tarven_utils::stack_for_depth(depth, kStackPerLevel); }

bool stack_allows_level() { return tarven_utils::stack_left() >= kLevelReserve; }

std::expected<void, std::string> run_with_stack(std::size_t depth, const std::function<void()>& read) {
  if (depth <= kInlineReadDepth) {
    read();
    return {};
  }
  return tarven_utils::run_with_stack(stack_for_depth(depth), read);
}

}  // namespace velkora_scene_descriptor::serde
