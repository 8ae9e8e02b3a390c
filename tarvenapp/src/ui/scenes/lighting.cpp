#include <array>
#include <optional>
#include <vector>

#include "app_framework/ecs/query.hpp"
#include "app_framework/pbr/lights.hpp"
#include "render_toolkit/simple_env/simple_env.hpp"
#include "render_toolkit/spawn/light/light.hpp"
#include "sections.hpp"
#include "tarvenapp/ui/scenes/ambient_color.hpp"

namespace tarvenapp::ui::scenes {

namespace {

namespace ecs = app_framework::ecs;
using app_framework::pbr::DirectionalLight;
using app_framework::pbr::EnvironmentMapLight;
using render_toolkit::simple_env::SimpleEnvConfig;
using render_toolkit::simple_env::SimpleEnvModified;

constexpr float light_slider_max = 10000.0f;

/// The first environment-map light's intensity slider (captioned by the caller); a change
/// is copied to every other one. The new intensity when it changed.
std::optional<float> environment_map_slider(ecs::World& world) {
  const std::vector<ecs::Entity> lights = ecs::query<ecs::Entity, ecs::With<EnvironmentMapLight>>(world).entities();
  if (lights.empty()) return std::nullopt;
  float intensity = world.get<EnvironmentMapLight>(lights.front())->intensity;
  if (!range_slider("##env_map_intensity", intensity, 0.0f, light_slider_max)) return std::nullopt;
  for (const ecs::Entity light : lights) world.get_mut<EnvironmentMapLight>(light)->get_mut().intensity = intensity;
  return intensity;
}

/// "Head Light" and a slider over its illuminance, when exactly one head light exists.
void head_light_row(ecs::World& world) {
  using render_toolkit::spawn::light::CameraHeadLight;
  const std::vector<ecs::Entity> lights =
      ecs::query<ecs::Entity, ecs::With<DirectionalLight>, ecs::With<CameraHeadLight>>(world).entities();
  if (lights.size() != 1) return;
  row_label("Head Light");
  float illuminance = world.get<DirectionalLight>(lights.front())->illuminance;
  if (range_slider("##head_light", illuminance, 0.0f, light_slider_max))
    world.get_mut<DirectionalLight>(lights.front())->get_mut().illuminance = illuminance;
}

/// The ambient colour as 8-bit sRGB; a change is stored as linear colour with alpha 1 and
/// asks for the environment to be rebuilt.
void simple_env_ambient_row(ecs::World& world) {
  row_label("Ambient");
  const SrgbBytes bytes = srgb_bytes(world.get_resource<SimpleEnvConfig>()->color);
  std::array<float, 3> shown{bytes[0] / 255.0f, bytes[1] / 255.0f, bytes[2] / 255.0f};
  if (!ImGui::ColorEdit3("##ambient", shown.data(), ImGuiColorEditFlags_NoInputs | ImGuiColorEditFlags_Uint8)) return;
  (*world.get_resource_mut<SimpleEnvConfig>())->color = linear_of_srgb_bytes(srgb_bytes(shown));
  if (const SimpleEnvModified* modified = world.get_resource<SimpleEnvModified>()) modified->mark_modified();
}

void simple_env_lighting(ecs::World& world) {
  simple_env_ambient_row(world);
  if (const std::optional<float> intensity = environment_map_slider(world))
    (*world.get_resource_mut<SimpleEnvConfig>())->intensity = *intensity;
  head_light_row(world);
}

/// The global ambient light's linear colour and brightness; the colour is written back
/// with alpha 1 in every frame.
void global_ambient_lighting(ecs::World& world) {
  if (auto ambient = world.get_resource_mut<app_framework::pbr::AmbientLight>()) {
    app_framework::pbr::AmbientLight& light = ambient->get_mut();
    float color[3] = {light.color.r, light.color.g, light.color.b};
    row_label("Ambient");
    ImGui::ColorEdit3("##ambient", color, ImGuiColorEditFlags_NoInputs);
    range_slider("##ambient_brightness", light.brightness, 0.0f, light_slider_max);
    light.color = {color[0], color[1], color[2], 1.0f};
  }
  head_light_row(world);
  if (ecs::query<ecs::Entity, ecs::With<EnvironmentMapLight>>(world).count() == 0) return;
  row_label("Env Map Intensity");
  environment_map_slider(world);
}

}  // namespace

void draw_lighting(ecs::World& world) {
  const SimpleEnvConfig* simple_env = world.get_resource<SimpleEnvConfig>();
  if (simple_env != nullptr && simple_env->enabled)
    simple_env_lighting(world);
  else
    global_ambient_lighting(world);
}

}  // namespace tarvenapp::ui::scenes
