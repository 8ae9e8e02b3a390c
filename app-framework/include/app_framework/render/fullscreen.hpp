#pragma once

// The full-screen triangle: a vertex shader without vertex buffers (draw 3 vertices)
// whose output at location 0 is the UV, (0, 0) at the target's top-left corner.

#include "app_framework/render/shader_registry.hpp"

namespace app_framework::render {

inline ShaderSource fullscreen_vertex_shader() {
  return {"app_framework/render/fullscreen", "fullscreen_vertex_shader", {}};
}

}  // namespace app_framework::render
