#include "velkora_editor/view/view_id.hpp"

#include <limits>

#include "tarven_utils/fault.hpp"

namespace velkora_editor::view {

ViewId ViewId::next() {
  // A compare-and-swap loop rather than a plain addition: an exhausted counter stays
  // exhausted instead of wrapping round to ids handed out before.
  std::uint64_t value = NEXT_VIEW_ID.load(std::memory_order_relaxed);
  do {
    if (value == 0 || value == std::numeric_limits<std::uint64_t>::max())
      tarven_utils::fault("ViewId allocator exhausted");
  } while (!NEXT_VIEW_ID.compare_exchange_weak(value, value + 1, std::memory_order_relaxed));
  return ViewId(value);
}

}  // namespace velkora_editor::view
