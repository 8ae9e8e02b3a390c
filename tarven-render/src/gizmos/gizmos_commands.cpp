/*
 * Records gizmo calls on the client without drawing anything: draw calls append a shape with its
 * placement and colour to `draws`, and setters append to `settings`, both in call order.
 * GizmosSyncSystem empties the two lists into a frame, sending the settings as separate commands
 * and the draws inside a fresh GizmosCommands. Applying that object replaces the world's resource,
 * so a shape has to be recorded again for each frame in which it should stay visible.
 */
#include "tarven_render/gizmos/gizmos_commands.hpp"

#include <algorithm>
#include <utility>

namespace tarven_render::gizmos {

namespace tg = tarvenapp::gizmos;

namespace {

/// The axes draw their own colours; the record's is opaque white.
constexpr LinearRgba kUnreadColor{1.0f, 1.0f, 1.0f, 1.0f};

}  // namespace

void GizmosCommands::draw_sphere(float radius, const Eigen::Vector3f& pos, LinearRgba color) {
  draws.push_back({SphereShape{radius}, Eigen::Quaternionf::Identity(), pos, color});
}

void GizmosCommands::draw_cuboid(const Eigen::Vector3f& size, const Eigen::Vector3f& pos,
                                 const Eigen::Quaternionf& rot, LinearRgba color) {
  // Callers pass full edge lengths, while the shape stores half of them: (2, 4, 6) becomes (1, 2,
  // 3).
  draws.push_back({CuboidShape{size * 0.5f}, rot, pos, color});
}

void GizmosCommands::draw_cylinder(float half_height, float radius, const Eigen::Vector3f& pos,
                                   const Eigen::Quaternionf& rot, LinearRgba color) {
  // The shape takes the radius first, the reverse of this method's parameters. The rotation gets
  // an extra quarter turn about local x, which carries local y onto local z; the identity becomes
  // about (0.707, 0.707, 0, 0) in w, x, y, z order.
  draws.push_back({CylinderShape{radius, half_height}, upright_about_local_z(rot), pos, color});
}

void GizmosCommands::draw_capsule(float half_height, float radius, const Eigen::Vector3f& pos,
                                  const Eigen::Quaternionf& rot, LinearRgba color) {
  // Same reversed order and same extra turn as for the cylinder, with half_height stored as the
  // capsule's half_length.
  draws.push_back({CapsuleShape{radius, half_height}, upright_about_local_z(rot), pos, color});
}

void GizmosCommands::draw_rect(float width, float height, const Eigen::Vector3f& pos, const Eigen::Quaternionf& rot,
                               LinearRgba color) {
  draws.push_back({RectShape{width, height}, rot, pos, color});
}

void GizmosCommands::draw_grid(std::uint32_t x_count, std::uint32_t y_count, std::uint32_t z_count,
                               const Eigen::Vector3f& spacing, const Eigen::Vector3f& pos,
                               const Eigen::Quaternionf& rot, LinearRgba color) {
  draws.push_back({GridShape{{x_count, y_count, z_count}, spacing}, rot, pos, color});
}

void GizmosCommands::draw_ray(const Eigen::Vector3f& start, const Eigen::Vector3f& vector, LinearRgba color) {
  // The points are already final, so the identity rotation and zero position only fill the record;
  // DrawShape doesn't read them for rays, lines, arrows or axes.
  draws.push_back({RayShape{start, vector}, Eigen::Quaternionf::Identity(), Eigen::Vector3f::Zero(), color});
}

void GizmosCommands::draw_line(const Eigen::Vector3f& start, const Eigen::Vector3f& end, LinearRgba color) {
  draws.push_back({LineShape{start, end}, Eigen::Quaternionf::Identity(), Eigen::Vector3f::Zero(), color});
}

void GizmosCommands::draw_arrow(const Eigen::Vector3f& start, const Eigen::Vector3f& end, LinearRgba color) {
  draws.push_back({ArrowShape{start, end}, Eigen::Quaternionf::Identity(), Eigen::Vector3f::Zero(), color});
}

void GizmosCommands::draw_axes(const Eigen::Vector3f& pos, const Eigen::Quaternionf& rot, float length) {
  draws.push_back({AxesShape{length, rot, pos}, Eigen::Quaternionf::Identity(), Eigen::Vector3f::Zero(), kUnreadColor});
}

// The setters are kept as a list rather than merged, and they are sent in the order of the calls,
// so the last of two calls to the same setter is applied last.
void GizmosCommands::set_draw_collider(bool flag) { settings.emplace_back(tg::SetDrawCollider{flag}); }
void GizmosCommands::set_draw_convex_collider(bool flag) { settings.emplace_back(tg::SetDrawConvexCollider{flag}); }
void GizmosCommands::set_draw_joint(bool flag) { settings.emplace_back(tg::SetDrawJoint{flag}); }
void GizmosCommands::set_draw_site(bool flag) { settings.emplace_back(tg::SetDrawSite{flag}); }
void GizmosCommands::set_collider_color(const std::array<float, 3>& rgb) {
  settings.emplace_back(tg::SetColliderColor{rgb});
}
void GizmosCommands::set_joint_color(const std::array<float, 4>& rgba) {
  settings.emplace_back(tg::SetJointColor{rgba});
}
void GizmosCommands::set_line_width(float width) {
  // A negative width becomes 0 and one above kMaxLineWidth becomes kMaxLineWidth.
  settings.emplace_back(tg::SetLineWidth{std::clamp(width, 0.0f, kMaxLineWidth)});
}
void GizmosCommands::set_joint_size(float size) { settings.emplace_back(tg::SetJointSize{size}); }

// Replaces the draws of the frame before, so an object with an empty list clears the shapes.
void GizmosCommands::apply(app_framework::ecs::World& world) && { world.insert_resource(std::move(*this)); }

}  // namespace tarven_render::gizmos
