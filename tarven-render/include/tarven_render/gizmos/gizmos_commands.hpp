#pragma once

// Immediate-mode debug shapes from the client. One value plays three parts: the client
// state that the draw and settings calls between two syncs append to, the sync command
// that carries the draw list to the service, and the service resource whose draw list
// is drawn every frame until the next sync replaces it (a sync without draws clears
// the shapes). Settings leave as separate `GizmosSettingsCommand`s.

#include <array>
#include <cstdint>
#include <vector>

#include <Eigen/Core>
#include <Eigen/Geometry>

#include "tarven_render/command/sync_command.hpp"
#include "tarven_render/gizmos/gizmo_draw.hpp"
#include "tarven_render/gizmos/gizmos_settings_command.hpp"
#include "tarven_utils/type_name.hpp"

namespace tarven_render::gizmos {

/// The widest line width a client can set, in pixels.
inline constexpr float kMaxLineWidth = 50.0f;

class GizmosCommands final : public command::SyncCommand {
public:
  // Vectors and quaternions (x, y, z, w) as given; colours linear RGBA. Each call
  // appends one record.
  void draw_sphere(float radius, const Eigen::Vector3f& pos, LinearRgba color);
  /// `size` is the full extent; the record holds half of it.
  void draw_cuboid(const Eigen::Vector3f& size, const Eigen::Vector3f& pos, const Eigen::Quaternionf& rot,
                   LinearRgba color);
  /// Stands along the local Z axis of `rot`.
  void draw_cylinder(float half_height, float radius, const Eigen::Vector3f& pos, const Eigen::Quaternionf& rot,
                     LinearRgba color);
  /// Stands along the local Z axis of `rot`; `half_height` is the straight part's.
  void draw_capsule(float half_height, float radius, const Eigen::Vector3f& pos, const Eigen::Quaternionf& rot,
                    LinearRgba color);
  void draw_rect(float width, float height, const Eigen::Vector3f& pos, const Eigen::Quaternionf& rot, LinearRgba color);
  void draw_grid(std::uint32_t x_count, std::uint32_t y_count, std::uint32_t z_count, const Eigen::Vector3f& spacing,
                 const Eigen::Vector3f& pos, const Eigen::Quaternionf& rot, LinearRgba color);
  void draw_ray(const Eigen::Vector3f& start, const Eigen::Vector3f& vector, LinearRgba color);
  void draw_line(const Eigen::Vector3f& start, const Eigen::Vector3f& end, LinearRgba color);
  void draw_arrow(const Eigen::Vector3f& start, const Eigen::Vector3f& end, LinearRgba color);
  /// Red, green and blue arrows along the rotated X, Y and Z axes.
  void draw_axes(const Eigen::Vector3f& pos, const Eigen::Quaternionf& rot, float length);

  // Each appends one settings change; repeated calls are all sent, in order.
  void set_draw_collider(bool flag);
  void set_draw_convex_collider(bool flag);
  void set_draw_joint(bool flag);
  void set_draw_site(bool flag);
  void set_collider_color(const std::array<float, 3>& rgb);
  void set_joint_color(const std::array<float, 4>& rgba);
  /// Clamped to [0, 50] here, when recorded.
  void set_line_width(float width);
  void set_joint_size(float size);

  /// On the service: becomes the `GizmosCommands` resource, replacing the previous one.
  void apply(app_framework::ecs::World& world) && override;

  std::vector<GizmoDraw> draws;
  std::vector<GizmosSettingsCommand> settings;
};

}  // namespace tarven_render::gizmos

TARVEN_TYPE_NAME(tarven_render::gizmos::GizmosCommands, "tarven_render::gizmos::GizmosCommands");
