#pragma once

// What `RenderApp::launch` is asked to show: a compiled model, repeated as a number of
// instances (one per world of a batch), each at its own render offset.

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "tarvensim_core/model/model.hpp"

namespace tarven_render::load_model {

/// The global render switches of a launch.
struct RenderSettings {
  bool simplify_render_mesh = false;
  bool enable_shadow = true;
  bool enable_ssao = true;
  bool enable_ssgi = false;
  bool enable_oit = true;
  /// Lights are shared by all instances rather than repeated in each.
  bool share_lights_between_envs = false;

  bool operator==(const RenderSettings&) const = default;
};

struct RenderLaunchSettings {
  /// One render offset (x, y, z) per instance; none: every instance at the origin.
  std::optional<std::vector<std::array<float, 3>>> scene_options;
  tarvensim_core::model::Model model;
  std::size_t repeat = 1;
  RenderSettings render_settings;
};

}  // namespace tarven_render::load_model
