#pragma once

// How a loaded scene is spawned: one instance spec per world, then scene-wide switches.

#include <cstdint>
#include <vector>

#include "render_toolkit/scene/scene_meta.hpp"

namespace tarvenapp::io::vsd {

struct SceneLoadingSettings {
  /// One world (copy of the scene) per entry, in spawn order.
  std::vector<render_toolkit::scene::SceneInstanceSpec> instances{render_toolkit::scene::SceneInstanceSpec{}};
  /// 1: render meshes are simplified (spawning also forces it above 100 worlds).
  std::uint8_t simplify = 0;
  /// Each ANDed with the scene's own switch when cameras are set up.
  bool ssao = true;
  bool ssgi = true;
  bool oit = true;
  /// Directional lights may cast shadows.
  bool directional_shadows = true;
  /// Per-world lights go on the system layers, so only the first world keeps its lights.
  bool lights_on_system_layers = true;

  bool operator==(const SceneLoadingSettings&) const = default;
};

}  // namespace tarvenapp::io::vsd
