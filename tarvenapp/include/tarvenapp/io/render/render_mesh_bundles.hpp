#pragma once

// The render meshes of one geometry before it is spawned: a transform within the
// geometry's frame and the (mesh, material) parts drawn with it.

#include <vector>

#include "app_framework/transform/transform.hpp"
#include "render_toolkit/scene/render_mesh_bundle.hpp"

namespace tarvenapp::io::render {

struct RenderMeshBundles {
  /// Applied as scale, then rotation, then translation.
  app_framework::transform::Transform transform;
  std::vector<render_toolkit::scene::RenderMeshBundle> parts;
};

}  // namespace tarvenapp::io::render
