/*
 * Renders a read error as text, adding line and column only when it has a position.
 */
#include "velkora_scene_descriptor/serde/read_error.hpp"

#include <fmt/format.h>

namespace velkora_scene_descriptor::serde {

std::string ReadError::message() const {
  if (!has_position()) return text;
  return fmt::format("{} at line {} column {}", text, line, column);
}

}  // namespace velkora_scene_descriptor::serde
