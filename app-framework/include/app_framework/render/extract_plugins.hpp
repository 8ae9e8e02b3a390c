#pragma once

// Helpers that copy main-world data into the render world during extraction.
//
//   ExtractResourcePlugin<R>:  the render world's R follows the main world's (a copy
//                              when it was added or changed; removed when it is gone).
//   ExtractComponentPlugin<C>: every synced entity's C is copied onto its render twin
//                              each extraction; a twin whose origin lost C loses it too.

#include <vector>

#include "app_framework/ecs/query.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "app_framework/render/sync.hpp"

namespace app_framework::render {

template <class R>
class ExtractResourcePlugin final : public app::Plugin {
public:
  void build(app::App& app) override {
    render_app(app).schedule(ExtractSchedule).add_systems(
        app::system(std::string(tarven_utils::type_name<ExtractResourcePlugin>()),
                    [](ecs::World& render) {
                      ecs::World& main = *render.resource<MainWorld>().world;
                      const ecs::ComponentTicks* ticks = main.resource_ticks<R>();
                      if (!ticks) {
                        render.remove_resource<R>();
                        return;
                      }
                      const bool fresh = !render.contains_resource<R>() || ticks->changed > seen_tick(render);
                      if (fresh) render.insert_resource(*main.get_resource<R>());
                      seen_tick(render) = main.change_tick();
                    }));
  }

private:
  /// The main-world tick of the last copy, kept in the render world.
  struct Seen {
    ecs::Tick tick = 0;
  };
  static ecs::Tick& seen_tick(ecs::World& render) { return render.init_resource<Seen>().tick; }
};

template <class C>
class ExtractComponentPlugin final : public app::Plugin {
public:
  void build(app::App& app) override {
    render_app(app).schedule(ExtractSchedule).add_systems(
        app::system(std::string(tarven_utils::type_name<ExtractComponentPlugin>()), [](ecs::World& render) {
          ecs::World& main = *render.resource<MainWorld>().world;
          for (auto [origin, twin] : ecs::query<std::tuple<ecs::Entity, RenderEntity>>(main).items()) {
            if (!render.is_alive(twin.id)) continue;
            if (const C* value = main.get<C>(origin)) render.insert(twin.id, *value);
            else render.remove<C>(twin.id);
          }
        }));
  }
};

}  // namespace app_framework::render

template <class R>
struct tarven_utils::TypeName<app_framework::render::ExtractResourcePlugin<R>>
    : tarven_utils::GenericTypeName<"app_framework::render::ExtractResourcePlugin", R> {};
template <class C>
struct tarven_utils::TypeName<app_framework::render::ExtractComponentPlugin<C>>
    : tarven_utils::GenericTypeName<"app_framework::render::ExtractComponentPlugin", C> {};
