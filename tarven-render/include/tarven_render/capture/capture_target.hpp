#pragma once

// What one capture asks the service for: a scene camera's picture, the window's system
// camera, a batch output's colour image, or one exported batch buffer.

#include <cstddef>
#include <variant>

#include "tarven_utils/type_name.hpp"

namespace tarven_render::capture {

/// Camera `camera` (model camera order) of spawned scene number `scene`.
struct SceneCamera {
  std::size_t scene = 0;
  std::size_t camera = 0;
  bool operator==(const SceneCamera&) const = default;
};
/// The window's system camera; only index 0 exists.
struct SysCamera {
  std::size_t camera_index = 0;
  bool operator==(const SysCamera&) const = default;
};
/// The colour image of batch-render output `index`.
struct BatchImage {
  std::size_t index = 0;
  bool operator==(const BatchImage&) const = default;
};
/// Export buffer `index` of the batch renderer.
struct BatchBuffer {
  std::size_t index = 0;
  bool operator==(const BatchBuffer&) const = default;
};

using CaptureTarget = std::variant<SceneCamera, SysCamera, BatchImage, BatchBuffer>;

/// Hashes the kind and the fields of that kind.
struct CaptureTargetHash {
  std::size_t operator()(const CaptureTarget& target) const;
};

}  // namespace tarven_render::capture
