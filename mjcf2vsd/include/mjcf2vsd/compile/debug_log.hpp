#pragma once

// The two debug lines of a model compile, "Start compile_mujoco {}" and "Finished
// compile_mujoco {}", carry the debug rendering of the whole MJCF model or World. Both
// renderings may be large, so they are made only when the debug level is enabled.

#include <mjcf_parser/elements/mujoco.hpp>
#include <tarven_utils/plain_log.hpp>
#include <velkora_scene_descriptor/world.hpp>

#include <string>
#include <string_view>

namespace mjcf2vsd::compile {

/// `Mujoco { .. }`: every section and element with every field.
std::string debug_rendering(const mjcf_parser::model::Mujoco& mujoco);
/// `World { .. }`: every field of the compiled World.
std::string debug_rendering(const velkora_scene_descriptor::World& world);

/// Logs `head` followed by `debug_rendering(value)` at debug level under the target
/// "mjcf2vsd::compile"; `debug_rendering` is not called when the level is filtered out.
template <class T>
void log_debug_rendering(std::string_view head, const T& value) {
  tarven_utils::plain_log::log(spdlog::level::debug, "mjcf2vsd::compile", [&] {
    std::string line(head);
    line += debug_rendering(value);
    return line;
  });
}

}  // namespace mjcf2vsd::compile
