#include "tarvenapp/hud/hud_view_plugin.hpp"

#include "app_framework/app/app.hpp"
#include "app_framework/app/system_config.hpp"
#include "app_framework/app/system_param.hpp"
#include "app_framework/app/time.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/render/core_3d.hpp"
#include "app_framework/ui/node.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvenapp/hud/hud_text.hpp"
#include "tarvenapp/update/schedules.hpp"

namespace tarvenapp::hud {

namespace af = app_framework;

namespace {

using TwoDCameras = af::ecs::Query<af::ecs::Entity, af::ecs::With<af::render::Camera>,
                                   af::ecs::Without<af::render::Camera3d>>;

/// Post-start-up: the HUD text, 20 px from the left of the first 2-D camera's target (the
/// GUI camera) and below the viewport toolbar's strip, so that no toolbar item covers its
/// first lines.
void generate_hud_text(af::ecs::Commands commands, TwoDCameras cameras) {
  const std::vector<af::ecs::Entity> found = cameras.entities();
  if (found.empty()) tarven_utils::fault("No camera found for hud text");
  af::ui::Node node;
  node.position_type = af::ui::PositionType::Absolute;
  node.top = af::ui::Px{kHudTop};
  node.left = af::ui::Px{kHudLeft};
  af::ui::Text text;
  text.text = "Step:";
  text.font_size = 15;
  text.line_height = 1.0F;
  text.weight = af::ui::FontWeight::Normal;
  commands.spawn(std::move(text), std::move(node), af::ui::UiTargetCamera{found.front()}, Hud{});
}

/// After the simulation, when the counter exists: it takes the frame's delta.
void count_frame(af::app::ResMut<FpsCounter> counter, af::app::Res<af::app::Time> time) {
  counter->add_frame(static_cast<float>(time->delta_secs()));
}

/// After the simulation, so that the text tells of the frame's own steps (the pose drawn):
/// the text goes into every `Hud`.
void update_hud(std::optional<af::app::Res<FpsCounter>> counter, af::app::Res<tarvensim::TarvenSim> sim,
                af::ecs::Query<af::ecs::Mut<af::ui::Text>, af::ecs::With<Hud>> texts) {
  const std::string text = hud_text(counter ? &**counter : nullptr, *sim);
  for (auto [hud] : texts.items())
    if (hud.read().text != text) hud->text = text;
}

}  // namespace

void HudViewPlugin::build(af::app::App& app) {
  app.add_systems(af::app::PostStartup, af::app::system("tarvenapp::hud::generate_hud_text", &generate_hud_text));
  auto update = af::app::system("tarvenapp::hud::update_hud", &update_hud);
  if (!fps) {
    app.add_systems(tarvenapp::update::PostMultibodyUpdate, std::move(update));
    return;
  }
  app.init_resource<FpsCounter>();
  app.add_systems(tarvenapp::update::PostMultibodyUpdate,
                  af::app::chain(af::app::system("tarvenapp::hud::count_frame", &count_frame), std::move(update)));
}

}  // namespace tarvenapp::hud
