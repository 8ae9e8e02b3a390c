#pragma once

// What a camera needs to draw Gaussian clouds: the marker, whose warm-up flag the
// renderer clears once it has drawn a sorted frame for the camera, and the sort trigger,
// which asks for a new sort of the camera's splats (the renderer also re-sorts whenever
// the camera moves).

#include <cstdint>

#include "tarven_utils/type_name.hpp"

namespace app_framework::gsplat {

struct GaussianCamera {
  bool warmup = true;
};

struct SortTrigger {
  /// The camera's index among the splat cameras (its render order).
  std::uint32_t camera_index = 0;
  /// Set to ask for a sort; the renderer clears it once it has sorted.
  bool needs_sort = true;
};

}  // namespace app_framework::gsplat

TARVEN_TYPE_NAME(app_framework::gsplat::GaussianCamera, "app_framework::gsplat::GaussianCamera");
TARVEN_TYPE_NAME(app_framework::gsplat::SortTrigger, "app_framework::gsplat::SortTrigger");
