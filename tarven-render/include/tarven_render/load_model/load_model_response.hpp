#pragma once

// The service's answer to a launch, sent once the scenes have spawned.

#include <map>
#include <string>

#include "render_toolkit/io/dynamic_texture.hpp"
#include "tarven_render/camera/camera_state_manager.hpp"

namespace tarven_render::load_model {

struct LoadModelResponse {
  /// The whole camera mirror as the client starts with it: the system camera's pose,
  /// and every model camera of scene 0, each active.
  camera::CameraStateManager camera_state;
  /// The dynamic textures the spawn made, by name.
  std::map<std::string, render_toolkit::io::texture::DynamicTextureEntry> textures;
};

}  // namespace tarven_render::load_model
