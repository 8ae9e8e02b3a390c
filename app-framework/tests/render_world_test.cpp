#include <gtest/gtest.h>

#include "app_framework/render/extract_plugins.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/render/sync.hpp"

namespace app_framework_test {
struct Tint {
  float value = 0;
};
struct Exposure {
  float value = 1;
};
}  // namespace app_framework_test
TARVEN_TYPE_NAME(app_framework_test::Tint, "app_framework_test::Tint");
TARVEN_TYPE_NAME(app_framework_test::Exposure, "app_framework_test::Exposure");

namespace app_framework_test {

using namespace app_framework::ecs;
using namespace app_framework::app;
using namespace app_framework::render;

TEST(RenderWorld, ASyncedEntityHasATwinAfterTheNextExtractionAndLosesItWithItsDespawn) {
  App app;
  app.add_plugins(RenderPlugin{});
  World& main = app.world();
  World& render = render_app(app).world();
  const Entity synced = main.spawn(SyncToRenderWorld{});
  const Entity plain = main.spawn();
  EXPECT_FALSE(main.has<RenderEntity>(synced));
  app.update();
  ASSERT_TRUE(main.has<RenderEntity>(synced));
  EXPECT_FALSE(main.has<RenderEntity>(plain));
  const Entity twin = main.get<RenderEntity>(synced)->id;
  ASSERT_TRUE(render.is_alive(twin));
  EXPECT_EQ(render.get<MainEntity>(twin)->id, synced);
  app.update();
  EXPECT_EQ(render.entity_count(), 1u) << "one twin, kept";
  main.despawn(synced);
  EXPECT_TRUE(render.is_alive(twin)) << "goes at the next extraction";
  app.update();
  EXPECT_FALSE(render.is_alive(twin));
  EXPECT_EQ(render.entity_count(), 0u);
}

TEST(RenderWorld, ExtractSchedulesSeeTheMainWorldOnlyWhileTheyRun) {
  App app;
  app.add_plugins(RenderPlugin{});
  int seen_entities = -1;
  render_app(app).schedule(ExtractSchedule).add_systems(system("count", [&](Res<MainWorld> main) {
    seen_entities = static_cast<int>(main->world->entity_count());
  }));
  int render_runs = 0;
  render_app(app).schedule(Render).add_systems(system("render", [&](std::optional<Res<MainWorld>> main) {
    render_runs += !main.has_value();
  }));
  app.world().spawn();
  app.world().spawn();
  app.update();
  EXPECT_EQ(seen_entities, 2);
  EXPECT_EQ(render_runs, 1);
}

TEST(RenderWorld, ExtractHelpersCopyResourcesAndComponents) {
  App app;
  app.add_plugins(RenderPlugin{}).add_plugins(ExtractResourcePlugin<Exposure>{}).add_plugins(
      ExtractComponentPlugin<Tint>{});
  World& main = app.world();
  World& render = render_app(app).world();
  const Entity e = main.spawn(SyncToRenderWorld{}, Tint{0.5f});
  main.insert_resource(Exposure{2});
  app.update();
  const Entity twin = main.get<RenderEntity>(e)->id;
  EXPECT_EQ(render.get<Tint>(twin)->value, 0.5f);
  EXPECT_EQ(render.resource<Exposure>().value, 2);
  (*main.get_resource_mut<Exposure>())->value = 3;
  main.remove<Tint>(e);
  app.update();
  EXPECT_EQ(render.resource<Exposure>().value, 3);
  EXPECT_FALSE(render.has<Tint>(twin));
  main.remove_resource<Exposure>();
  app.update();
  EXPECT_FALSE(render.contains_resource<Exposure>());
  EXPECT_EQ(app.plugin_names().back(), "app_framework::render::ExtractComponentPlugin<app_framework_test::Tint>");
}

}  // namespace app_framework_test

namespace app_framework_test {

TEST(RenderWorld, TheRenderSetsRunInTheirOrderEvenWhenSetsBetweenThemAreEmpty) {
  using namespace app_framework::app;
  using namespace app_framework::render;
  App app;
  app.add_plugins(RenderPlugin{});
  SubApp& render = render_app(app);
  const auto noop = [](const char* name, std::string_view set) {
    return system(name, [](app_framework::ecs::World&) {}).in_set(std::string(set));
  };
  render.schedule(Render).add_systems(noop("cleanup", RenderSet::Cleanup));
  render.schedule(Render).add_systems(noop("queue", RenderSet::Queue));
  render.schedule(Render).add_systems(noop("prepare", RenderSet::PrepareAssets));
  EXPECT_EQ(render.schedule(Render).order(render.world()), (std::vector<std::string>{"prepare", "queue", "cleanup"}));
}

}  // namespace app_framework_test

namespace app_framework_test {

TEST(RenderWorld, RenderStartupRunsOnceBeforeTheFirstRenderFrame) {
  using namespace app_framework::app;
  using namespace app_framework::render;
  App app;
  app.add_plugins(RenderPlugin{});
  SubApp& render = render_app(app);
  std::vector<std::string> log;
  render.schedule(RenderStartup).add_systems(system("startup", [&](app_framework::ecs::World&) { log.push_back("startup"); }));
  render.schedule(Render).add_systems(system("frame", [&](app_framework::ecs::World&) { log.push_back("frame"); }));
  for (int i = 0; i < 3; ++i) app.update();
  EXPECT_EQ(log, (std::vector<std::string>{"startup", "frame", "frame", "frame"}));
}

}  // namespace app_framework_test
