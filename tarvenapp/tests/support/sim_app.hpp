#pragma once

// An app with the simulation frame and nothing else: the time plug-in with a manual
// clock, `MultibodySimulatePlugin`, a simulator and, per world, a scene entity whose
// link and camera entities carry transforms. Notes the causes of the `PanicEvent`s.

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app_framework/app/app.hpp"
#include "app_framework/app/time.hpp"
#include "app_framework/ecs/observers.hpp"
#include "app_framework/transform/transform.hpp"
#include "tarvenapp/event/panic_event.hpp"
#include "tarvenapp/scene/scene_visualization.hpp"
#include "tarvenapp/update/multibody_simulate_plugin.hpp"
#include "tarvensim/tarvensim.hpp"
#include "tarvensim_hl/model/scene_tree_viewer.hpp"

namespace tarvenapp_test {

namespace af = app_framework;

struct SimApp {
  /// Each frame lasts `frame`.
  explicit SimApp(tarvensim::TarvenSim sim, std::chrono::nanoseconds frame = std::chrono::milliseconds{10}) {
    app.add_plugins(af::app::TimePlugin{});
    app.world().resource<af::app::TimeUpdateStrategy>().manual_step = frame;
    app.add_plugins(tarvenapp::update::MultibodySimulatePlugin{});
    app.insert_resource(std::move(sim));
    af::ecs::add_observer<tarvenapp::event::PanicEvent>(
        app.world(), [panics = panics, causes = panic_causes](const af::ecs::Trigger<tarvenapp::event::PanicEvent>& trigger,
                                                              af::ecs::Commands&) {
          ++*panics;
          causes->push_back(trigger.event.cause);
        });
  }

  tarvensim::TarvenSim& sim() { return app.world().resource<tarvensim::TarvenSim>(); }
  tarvensim::SceneInstance& instance(std::size_t i = 0) { return sim().instances.instances.at(i); }

  /// A scene entity of instance `instance` with one link entity per model link and
  /// `cameras` camera entities, each at the origin with a scale of 2.
  af::ecs::Entity spawn_scene(std::size_t instance, std::size_t cameras, bool synced = true) {
    tarvenapp::scene::SceneVisualization visuals;
    const std::size_t links = tarvensim_hl::model::SceneTreeViewer(*sim().model).apparent().links.size();
    for (std::size_t i = 0; i < links; ++i) visuals.links.push_back(app.world().spawn(scaled()));
    for (std::size_t i = 0; i < cameras; ++i) visuals.cameras.push_back(app.world().spawn(scaled()));
    const af::ecs::Entity scene = app.world().spawn(visuals);
    if (synced) app.world().insert(scene, tarvenapp::scene::SyncSceneVisualFromPhysics{instance});
    return scene;
  }
  const af::transform::Transform& transform(af::ecs::Entity entity) {
    return *app.world().get<af::transform::Transform>(entity);
  }
  const tarvenapp::scene::SceneVisualization& visuals(af::ecs::Entity scene) {
    return *app.world().get<tarvenapp::scene::SceneVisualization>(scene);
  }

  void frames(int count) {
    for (int i = 0; i < count; ++i) app.update();
  }

  af::app::App app;
  std::shared_ptr<int> panics = std::make_shared<int>(0);
  std::shared_ptr<std::vector<std::string>> panic_causes = std::make_shared<std::vector<std::string>>();

 private:
  static af::transform::Transform scaled() {
    af::transform::Transform t;
    t.scale = Eigen::Vector3f::Constant(2.0f);
    return t;
  }
};

}  // namespace tarvenapp_test
