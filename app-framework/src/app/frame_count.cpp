#include "app_framework/app/frame_count.hpp"

#include "app_framework/app/app.hpp"

namespace app_framework::app {

void FrameCountPlugin::build(App& app) {
  app.init_resource<FrameCount>();
  // Unsigned arithmetic wraps, so the count runs on past 2^32 − 1 from 0.
  app.add_systems(Last, system("update_frame_count", [](ResMut<FrameCount> count) { ++count->value; }));
}

}  // namespace app_framework::app
