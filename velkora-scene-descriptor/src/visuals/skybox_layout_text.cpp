/*
 * Turns a skybox layout into its text and back through one table of names, taken from the JSON
 * declaration.
 */
#include "velkora_scene_descriptor/visuals/skybox_layout_text.hpp"

#include <cstddef>

#include "velkora_scene_descriptor/serde/data_errors.hpp"

namespace velkora_scene_descriptor::visuals {

namespace {
// Entry i must name the enumerator with value i, because both directions cast between index and
// enumerator.
constexpr auto NAMES = serde::declaration_of<SkyboxLayout>().variants;
}  // namespace

std::string_view skybox_layout_identifier(SkyboxLayout layout) { return NAMES[static_cast<std::size_t>(layout)]; }

serde::ReadResult<SkyboxLayout> skybox_layout_from_identifier(std::string_view identifier) {
  for (std::size_t i = 0; i < NAMES.size(); ++i) {
    if (NAMES[i] == identifier) return static_cast<SkyboxLayout>(i);
  }
  return std::unexpected(serde::unknown_variant(identifier, NAMES));
}

}  // namespace velkora_scene_descriptor::visuals
