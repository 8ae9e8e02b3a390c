#pragma once

// Switches, colours and sizes of every debug overlay of the physics gizmos; every
// overlay is off by default. Colours are sRGB with alpha (RGBA) or without (RGB); the
// drawing converts them to linear colour.

#include <array>

#include "tarven_utils/type_name.hpp"

namespace tarvenapp::gizmos {

using Rgba = std::array<float, 4>;
using Rgb = std::array<float, 3>;

/// Application resource.
struct GizmosSettings {
  /// Joint arrows.
  Rgba joint_color{1.0f, 1.0f, 0.0f, 1.0f};
  /// Bounding-volume boxes.
  Rgba bv_color{0.0f, 1.0f, 1.0f, 1.0f};
  /// Contact arrows.
  Rgba contact_force_color{0.0f, 0.0f, 1.0f, 1.0f};
  /// Camera frustum lines.
  Rgba frustum_color{0.0f, 1.0f, 1.0f, 1.0f};
  /// Factor on reported contact forces.
  float contact_force_scale = 0.1f;
  /// Length of revolute-joint arrows and of unlimited slide-joint arrows.
  float joint_size = 1.0f;
  Rgb collider_color{0.0f, 128.0f / 255.0f, 0.0f};
  Rgb static_collider_color{0.991f, 0.199f, 0.292f};
  /// How far the drawn frustum reaches, in percent of the near-to-far distance.
  float frustum_depth_percent = 1.0f;
  bool draw_axes = false;
  bool draw_collider = false;
  bool draw_static_collider = false;
  bool draw_convex_collider = false;
  bool draw_joint = false;
  /// Joint-to-centre-of-mass arrows and parent links.
  bool draw_hierarchy = false;
  bool draw_contacts = false;
  /// Sphere around the model's world bound.
  bool draw_init_bound = false;
  /// Collider boxes coloured by broad-phase pairing.
  bool draw_collider_aabb = false;
  /// Bounding-volume boxes of the link hierarchy.
  bool draw_bounding_volume = false;
  /// Per-link boxes coloured by tree depth.
  bool draw_bvh = false;
  bool draw_bp_grid = false;
  /// Linear and angular velocity arrows.
  bool draw_velocity = false;
  bool draw_site = false;
  bool draw_camera_frustum = false;

  bool operator==(const GizmosSettings&) const = default;
};

/// Marks the scene entities whose worlds get body overlays.
struct MultibodyGizmos {};

}  // namespace tarvenapp::gizmos

TARVEN_TYPE_NAME(tarvenapp::gizmos::GizmosSettings, "tarvenapp::gizmos::GizmosSettings");
TARVEN_TYPE_NAME(tarvenapp::gizmos::MultibodyGizmos, "tarvenapp::gizmos::MultibodyGizmos");
