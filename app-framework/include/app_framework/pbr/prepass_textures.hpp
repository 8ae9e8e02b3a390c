#pragma once

// A 3-D view's depth and prepass textures (a render-world component on the view, made
// each frame in PrepareResources). Depth is reversed (1 near, 0 at infinity and where
// nothing was drawn); the depth is the prepass depth when the view has any prepass,
// else the main pass's own.
//   normal          Rgba16Float: world normal · 0.5 + 0.5, perceptual roughness in alpha
//   motion_vectors  Rg16Float: UV now − UV last frame
//   deferred        Rgba32Uint: the g-buffer (gbuffer.hpp)
//   deferred_lighting_pass_id        R8Uint: the pass id of each pixel's material
//   deferred_lighting_pass_id_depth  Depth16Unorm: pass id / 255, for the lighting pass's Equal test
// Every texture can be sampled and copied.

#include <memory>

#include "app_framework/render/texture.hpp"

namespace app_framework::pbr {

struct ViewPrepassTextures {
  std::shared_ptr<render::TextureView> depth;
  /// Last frame's depth with DepthPrepassDoubleBuffer (this frame's on the first frame).
  std::shared_ptr<render::TextureView> previous_depth;
  std::shared_ptr<render::TextureView> normal, motion_vectors, deferred, deferred_lighting_pass_id;
  std::shared_ptr<render::TextureView> deferred_lighting_pass_id_depth;
  bool prepass = false;
};

}  // namespace app_framework::pbr
