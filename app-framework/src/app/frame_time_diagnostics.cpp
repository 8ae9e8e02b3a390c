#include "app_framework/app/frame_time_diagnostics.hpp"

#include "app_framework/app/app.hpp"
#include "app_framework/app/time.hpp"

namespace app_framework::app {

Diagnostic& DiagnosticsStore::at(std::string_view path) {
  auto it = diagnostics.find(path);
  if (it == diagnostics.end()) it = diagnostics.emplace(std::string(path), Diagnostic(std::string(path))).first;
  return it->second;
}

const Diagnostic* DiagnosticsStore::get(std::string_view path) const {
  auto it = diagnostics.find(path);
  return it == diagnostics.end() ? nullptr : &it->second;
}

void FrameTimeDiagnosticsPlugin::build(App& app) {
  app.init_resource<DiagnosticsStore>();
  app.add_systems(Update, system("frame_time_diagnostics",
                                 [](Res<Time> time, ResMut<DiagnosticsStore> store, Local<std::uint64_t> frames) {
                                   ++*frames;
                                   store->at(kFrameCount).add_measurement(static_cast<double>(*frames));
                                   const double delta = time->delta_secs();
                                   if (delta == 0) return;
                                   store->at(kFrameTime).add_measurement(delta * 1000.0);
                                   store->at(kFps).add_measurement(1.0 / delta);
                                 }));
}

}  // namespace app_framework::app
