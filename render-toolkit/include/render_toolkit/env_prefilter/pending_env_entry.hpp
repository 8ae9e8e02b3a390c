#pragma once

// An HDR environment waiting for the prefilter, which fills the two target cubes from the
// source image once it has loaded.

#include "app_framework/asset/handle.hpp"
#include "app_framework/image/image.hpp"

namespace render_toolkit::env_prefilter {

struct PendingEnvEntry {
  /// The HDR source image.
  app_framework::asset::Handle<app_framework::image::Image> source;
  /// 16 × 16 × 6, RGBA16 float, one level.
  app_framework::asset::Handle<app_framework::image::Image> diffuse;
  /// 256 × 256 × 6, RGBA16 float, 5 levels.
  app_framework::asset::Handle<app_framework::image::Image> specular;
};

}  // namespace render_toolkit::env_prefilter
