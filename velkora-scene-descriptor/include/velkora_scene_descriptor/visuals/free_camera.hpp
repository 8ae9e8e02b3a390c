#pragma once

// The interactive viewer's free-look camera, one per world.

#include "velkora_scene_descriptor/serde/declare.hpp"

namespace velkora_scene_descriptor::visuals {

/// Initial parameters of a viewer's free camera, as orbit angles in degrees. A document
/// gives all four keys; a world without one takes these initialisers.
struct FreeCamera {
  bool orthographic = false;
  /// Vertical field of view.
  float fovy = 45.0f;
  /// Around the vertical z axis: 0 looks along +x, 90 along +y.
  float azimuth = 90.0f;
  /// Negative values move the camera up from the horizontal plane.
  float elevation = -45.0f;

  bool operator==(const FreeCamera&) const = default;
};

constexpr auto serde_declaration(std::type_identity<FreeCamera>) {
  using namespace serde;
  return record<FreeCamera>("FreeCamera", field("orthographic", &FreeCamera::orthographic),
                            field("fovy", &FreeCamera::fovy), field("azimuth", &FreeCamera::azimuth),
                            field("elevation", &FreeCamera::elevation));
}

}  // namespace velkora_scene_descriptor::visuals
