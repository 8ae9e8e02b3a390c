/*
 * Checks the order-independent transparency settings of cameras, carries the valid ones to the
 * render world and sizes the fragment storage. Two systems call validate separately: one in the
 * main world logs bad settings, the other, during extraction, copies good settings to the camera's
 * render entity or removes them there. A camera with bad settings thus keeps rendering, without
 * this component on its view.
 */
#include "app_framework/pbr/order_independent_transparency.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include <fmt/format.h>

#include "app_framework/app/main_schedules.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/render/sync.hpp"
#include "tarven_log/log.hpp"

namespace app_framework::pbr {

#ifdef TARVEN_RENDER_GPU
void build_gpu_order_independent_transparency(app::App& app);
#endif

std::expected<void, std::string> validate(const OrderIndependentTransparencySettings& s) {
  if (s.sorted_fragment_max_count < 1 || s.sorted_fragment_max_count > max_sorted_fragment_count)
    return std::unexpected(fmt::format("sorted_fragment_max_count must be 1 to {}, not {}", max_sorted_fragment_count,
                                       s.sorted_fragment_max_count));
  // Infinity has to be caught by isfinite, since it would pass the comparison with 0.
  if (!std::isfinite(s.fragments_per_pixel_average) || s.fragments_per_pixel_average <= 0.0f)
    return std::unexpected(
        fmt::format("fragments_per_pixel_average must be finite and above 0, not {}", s.fragments_per_pixel_average));
  // Written as a negated range test so that NaN, for which both comparisons are false, is rejected
  // as well.
  if (!(s.alpha_threshold >= 0.0f && s.alpha_threshold <= 1.0f))
    return std::unexpected(fmt::format("alpha_threshold must be 0 to 1, not {}", s.alpha_threshold));
  return {};
}

std::uint64_t oit_fragment_capacity(const OrderIndependentTransparencySettings& settings, std::uint32_t width,
                                    std::uint32_t height, std::uint64_t max_nodes) {
  // In double: width · height · average stays exact enough far beyond any view size.
  const double wanted = std::ceil(static_cast<double>(width) * height * settings.fragments_per_pixel_average);
  // Raising max_nodes to at least 1 keeps the lower bound of clamp from exceeding the upper, and
  // an empty view still gets one node. A 1920 × 1080 view at an average of 4 wants 8294400 nodes,
  // cut to max_nodes if that is smaller.
  const double bounded = std::clamp(wanted, 1.0, static_cast<double>(std::max<std::uint64_t>(max_nodes, 1)));
  return static_cast<std::uint64_t>(bounded);
}

bool uses_fragment_lists(const AlphaMode& mode) {
  return mode.kind == AlphaMode::Kind::Blend || mode.kind == AlphaMode::Kind::Premultiplied ||
         mode.kind == AlphaMode::Kind::Add;
}

namespace {

/// The invalid settings each camera was told about.
struct InvalidOitSettingsReported {
  // Holds the settings as last reported, not just a flag, so that a change from one invalid value
  // to another is logged again.
  std::map<ecs::Entity, OrderIndependentTransparencySettings> cameras;
};

void report_invalid_oit_settings(ecs::World& main) {
  auto& reported = main.init_resource<InvalidOitSettingsReported>();
  for (auto [entity, settings] : ecs::query<std::tuple<ecs::Entity, OrderIndependentTransparencySettings>>(main).items()) {
    const auto valid = validate(settings);
    const auto told = reported.cameras.find(entity);
    if (valid) {
      // Forgetting the camera once its settings are valid lets the same mistake be reported anew
      // if it comes back.
      if (told != reported.cameras.end()) reported.cameras.erase(told);
      continue;
    }
    // This system runs on every PostUpdate; without this test an unchanged mistake would fill the
    // log.
    if (told != reported.cameras.end() && told->second == settings) continue;
    reported.cameras[entity] = settings;
    TARVEN_LOG_ERROR("app_framework::pbr",
                     "Camera {} has invalid order-independent transparency settings ({}): it blends its transparent "
                     "meshes sorted",
                     entity.index, valid.error());
  }
}

/// Valid settings follow their 3-D camera onto its view; invalid ones do not.
void extract_oit_settings(ecs::World& render) {
  ecs::World& main = *render.resource<render::MainWorld>().world;
  for (auto [origin, twin] :
       ecs::query<std::tuple<ecs::Entity, render::RenderEntity>, ecs::With<render::Camera3d>>(main).items()) {
    // The main world's link can name a render entity that no longer exists, and such a camera is
    // skipped.
    if (!render.is_alive(twin.id)) continue;
    const auto* settings = main.get<OrderIndependentTransparencySettings>(origin);
    if (settings && validate(*settings)) render.insert(twin.id, *settings);
    else render.remove<OrderIndependentTransparencySettings>(twin.id);
  }
}

}  // namespace

void add_order_independent_transparency_plugin(app::App& app) {
  // The check makes this callable whether or not the app has already added the plug-in itself.
  if (!app.is_plugin_added<OrderIndependentTransparencyPlugin>()) app.add_plugins(OrderIndependentTransparencyPlugin{});
}

void OrderIndependentTransparencyPlugin::build(app::App& app) {
  app.add_systems(app::PostUpdate, app::system("report_invalid_oit_settings", &report_invalid_oit_settings));
  app::SubApp* render = app.find_sub_app(render::RenderApp);
  // Without a render sub-app the plug-in still reports invalid settings, because that system was
  // added to the main app above.
  if (!render) return;
  render->schedule(render::ExtractSchedule)
      .add_systems(app::system("extract_oit_settings", &extract_oit_settings));
#ifdef TARVEN_RENDER_GPU
  build_gpu_order_independent_transparency(app);
#endif
}

}  // namespace app_framework::pbr
