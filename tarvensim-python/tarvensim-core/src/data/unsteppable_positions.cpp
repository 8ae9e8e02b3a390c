/*
 * Looks through rows of DoF positions, world by world and joint by joint, and returns a message
 * for the first block with a non-finite value or an all-zero quaternion.
 */
#include "data/unsteppable_positions.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "tarven_utils/text.hpp"

namespace tarvensim_python::data {

std::optional<std::string> unsteppable_positions(std::span<const JointBlock> joints, std::span<const float> rows,
                                                 std::size_t row_len, bool batched) {
  if (row_len == 0) return std::nullopt;
  // With 14 values and a `row_len` of 7 this visits worlds 0 and 1. The size must be a multiple of
  // `row_len`, or the last `subspan` would run past the end.
  for (std::size_t world = 0; world * row_len < rows.size(); ++world) {
    const std::span<const float> row = rows.subspan(world * row_len, row_len);
    for (const JointBlock& joint : joints) {
      const std::span<const float> block = row.subspan(joint.start, joint.count);
      const bool finite = std::ranges::all_of(block, [](float x) { return std::isfinite(x); });
      // Only quaternion joints are tested, since zero is an ordinary position for others.
      const bool zero = joint.quaternion && std::ranges::all_of(block, [](float x) { return x == 0.0f; });
      if (finite && !zero) continue;
      const std::string owner = batched ? fmt::format("{} of world {}", joint.label, world) : joint.label;
      const std::string values = tarven_utils::text::debug(block);
      if (!finite) return fmt::format("{} has a value that is not finite: {}", owner, values);
      return fmt::format("{} has a zero quaternion {}, which cannot be normalised", owner, values);
    }
  }
  return std::nullopt;
}

}  // namespace tarvensim_python::data
