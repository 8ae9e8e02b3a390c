#pragma once

// Per-entity settings of a Gaussian cloud. The renderer uses the global opacity (a
// factor on every splat's opacity) and the global scale (a factor on every splat's
// standard deviations); the others are kept for the scenes that set them and describe
// the one way this renderer draws: colour, 3-D Gaussians, all splats, a still frame in
// sRGB, sorted by 32-bit depth keys.

#include <cstdint>

#include "tarven_utils/type_name.hpp"

namespace app_framework::gsplat {

enum class RasterizeMode { Color };
enum class GaussianMode { Gaussian3d };
enum class DrawMode { All };
enum class PlaybackMode { Still };
enum class ColorSpace { Srgb };
enum class SortMode { Radix32 };

struct CloudSettings {
  std::uint32_t class_count = 1;
  float global_opacity = 1.0F;
  float global_scale = 1.0F;
  float time = 0.0F;
  float time_scale = 1.0F;
  float time_start = 0.0F;
  float time_stop = 1.0F;
  RasterizeMode rasterize_mode = RasterizeMode::Color;
  GaussianMode gaussian_mode = GaussianMode::Gaussian3d;
  DrawMode draw_mode = DrawMode::All;
  PlaybackMode playback_mode = PlaybackMode::Still;
  ColorSpace color_space = ColorSpace::Srgb;
  SortMode sort_mode = SortMode::Radix32;
  bool opacity_adaptive_radius = true;
  bool aabb = false;
  bool visualize_bounding_box = false;
};

}  // namespace app_framework::gsplat

TARVEN_TYPE_NAME(app_framework::gsplat::CloudSettings, "app_framework::gsplat::CloudSettings");
