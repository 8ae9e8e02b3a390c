#include "usd2vsd_rs/convert/physics_scene.hpp"

#include <array>
#include <cmath>
#include <optional>
#include <string_view>

namespace usd2vsd_rs {
namespace {

using Vec3f = std::array<float, 3>;

/// The authored direction normalised when its length (in single precision) exceeds 2^-23
/// and is finite; otherwise "down" along the stage's up axis.
Vec3f gravity_direction(const std::optional<std::array<double, 3>>& authored, std::string_view up_axis) {
  Vec3f d{0, 0, 0};
  if (authored) d = {static_cast<float>((*authored)[0]), static_cast<float>((*authored)[1]),
                     static_cast<float>((*authored)[2])};
  float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  if (length > 0x1p-23f && std::isfinite(length)) return {d[0] / length, d[1] / length, d[2] / length};
  if (up_axis == "X") return {-1, 0, 0};
  if (up_axis == "Z") return {0, 0, -1};
  return {0, -1, 0};
}

}  // namespace

void collect_physics_scene(const velkora_usd_scene::UsdSceneData& scene_data, velkora_scene_descriptor::World& world) {
  const auto& physics_scene = scene_data.physics_scene;
  if (!physics_scene) return;
  auto& option = world.simulate_option;

  if (physics_scene->time_steps_per_second) {
    float steps = static_cast<float>(*physics_scene->time_steps_per_second);
    // 2^-150 is compared in double: as a float literal it would round to zero.
    if (static_cast<double>(steps) > 0x1p-150 && std::isfinite(steps)) option.timestep = 1.0f / steps;
  }

  const auto& magnitude = physics_scene->gravity_magnitude;
  // Negative infinity, the standard's "earth gravity" fallback, is no usable magnitude.
  if (!magnitude || !std::isfinite(*magnitude) || *magnitude < 0) return;
  Vec3f direction = gravity_direction(physics_scene->gravity_direction, scene_data.up_axis);
  float scale = static_cast<float>(*magnitude);
  option.gravity = Vec3f{direction[0] * scale, direction[1] * scale, direction[2] * scale};
}

}  // namespace usd2vsd_rs
