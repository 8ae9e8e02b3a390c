/*
 * Gives each Gaussian splat camera its own order and tells the matching sort trigger which slot
 * that is. The work runs in PreUpdate, and only when splat cameras were added or removed, since
 * the slots depend on the whole set.
 */
#include "tarvenapp/gsrender/gaussian_splat_render_plugin.hpp"

#include <algorithm>
#include <map>
#include <vector>

#include "app_framework/app/main_schedules.hpp"
#include "app_framework/app/system_config.hpp"
#include "app_framework/gsplat/gaussian_splat_plugin.hpp"

namespace tarvenapp::gsrender {

namespace af = app_framework;

void GaussianSplatRenderPlugin::build(af::app::App& app) { register_plugin(app); }

void register_plugin(af::app::App& app) {
  app.add_plugins(af::gsplat::GaussianSplatPlugin{});
  app.add_systems(af::app::PreUpdate,
                  af::app::system("tarvenapp::gsrender::assign_gaussian_camera_orders", &assign_gaussian_camera_orders)
                      .run_if(af::app::condition("tarvenapp::gsrender::gaussian_camera_set_changed",
                                                 &gaussian_camera_set_changed)));
}

bool gaussian_camera_set_changed(AddedSplatCameras added, RemovedSplatCameras removed) {
  return added.count() > 0 || !removed.read().empty();
}

void assign_gaussian_camera_orders(SplatCameras cameras, SplatSortTriggers triggers) {
  std::vector<SplatCameras::Item> items = cameras.items();
  // Sorting by entity makes the slots independent of the query's order: entities 3, 7 and 9 get 0,
  // 1 and 2, and once 3 is gone the others move to 0 and 1.
  std::ranges::sort(items, {}, [](const SplatCameras::Item& item) { return std::get<0>(item); });
  std::map<af::ecs::Entity, std::uint32_t> slots;
  for (std::uint32_t i = 0; auto& [entity, camera] : items) {
    // Compared through read() first, so the camera is written only when its order differs.
    if (camera.read().order != static_cast<int>(i)) camera->order = static_cast<int>(i);
    slots[entity] = i++;
  }
  for (auto& [entity, trigger] : triggers.items()) {
    // at() throws if a trigger sits on an entity that SplatCameras does not list.
    const std::uint32_t slot = slots.at(entity);
    // An unchanged slot leaves needs_sort as it was; a new slot asks for a fresh sort.
    if (trigger.read().camera_index == slot) continue;
    trigger->camera_index = slot;
    trigger->needs_sort = true;
  }
}

}  // namespace tarvenapp::gsrender
