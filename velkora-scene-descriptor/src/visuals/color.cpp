/*
 * Builds a color only when all four components lie within 0 to 1, ends included. Otherwise the
 * error carries all four values, not just the bad one, so its message can show the whole color.
 */
#include "velkora_scene_descriptor/visuals/color.hpp"

#include <algorithm>
#include <span>

#include "tarven_utils/text.hpp"

namespace velkora_scene_descriptor::visuals {

std::string ColorRangeError::message() const {
  return "Color must be in the range 0.0..=1.0:" + tarven_utils::text::debug(std::span<const float>(rgba));
}

std::expected<Color, ColorRangeError> Color::make(float r, float g, float b, float a) {
  const std::array<float, 4> rgba{r, g, b, a};
  // Written as 0 <= c <= 1 so that NaN fails.
  const bool in_range = std::ranges::all_of(rgba, [](float c) { return c >= 0.0f && c <= 1.0f; });
  if (!in_range) return std::unexpected(ColorRangeError{rgba});
  return Color{rgba};
}

}  // namespace velkora_scene_descriptor::visuals
