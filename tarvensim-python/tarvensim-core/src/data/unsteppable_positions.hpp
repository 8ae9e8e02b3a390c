#pragma once

// Positions that no step can make sense of, refused by every position setter, even
// `LowData.set_dof_positions_unchecked`: NaN or infinity spreads through every state
// computed from it, and a zero quaternion has no direction to normalise to. (That
// setter keeps a quaternion of another length as given: the step normalises it.)

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "data/joint_blocks.hpp"

namespace tarvensim_python::data {

/// The first joint whose positions in `rows` (rows of consecutive worlds, each laid
/// out as `joints` say) hold a value that is not finite ("joint 'slide' of world 1
/// has a value that is not finite: [NaN]") or a zero quaternion ("joint 'ball' of
/// world 2 has a zero quaternion [0.0, 0.0, 0.0, 0.0], which cannot be normalised");
/// the worlds are named only when `batched`.
std::optional<std::string> unsteppable_positions(std::span<const JointBlock> joints, std::span<const float> rows,
                                                 std::size_t row_len, bool batched);

}  // namespace tarvensim_python::data
