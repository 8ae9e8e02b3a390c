#pragma once

// Whether a camera is wanted. The engine camera's active flag follows from it: an image
// camera is active exactly while it is enabled; a window camera also needs to be shown
// (bound to a viewport, or the main camera).

#include "tarven_utils/type_name.hpp"

namespace tarvenapp::visual::camera {

struct CameraEnabled {
  bool value = true;
  bool operator==(const CameraEnabled&) const = default;
};

}  // namespace tarvenapp::visual::camera

TARVEN_TYPE_NAME(tarvenapp::visual::camera::CameraEnabled, "tarvenapp::visual::camera::CameraEnabled");
