/*
 * Renders the parsed model or the compiled world as text for logging, passing each to its own
 * library's debug_text.
 */
#include "mjcf2vsd/compile/debug_log.hpp"

#include <velkora_scene_descriptor/serde/debug_text.hpp>

namespace mjcf2vsd::compile {

std::string debug_rendering(const mjcf_parser::model::Mujoco& mujoco) {
  return mjcf_parser::model::debug_text(mujoco);
}

std::string debug_rendering(const velkora_scene_descriptor::World& world) {
  return velkora_scene_descriptor::serde::debug_text(world);
}

}  // namespace mjcf2vsd::compile
