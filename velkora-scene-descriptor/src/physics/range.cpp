#include "velkora_scene_descriptor/physics/range.hpp"

namespace velkora_scene_descriptor::physics {

std::expected<Range, std::string> Range::checked(float lower, float upper) {
  // False for a NaN bound as well.
  if (!(lower <= upper)) {
    return std::unexpected(std::string("Range lower bound must be less than or equal to upper bound"));
  }
  return Range{lower, upper};
}

}  // namespace velkora_scene_descriptor::physics
