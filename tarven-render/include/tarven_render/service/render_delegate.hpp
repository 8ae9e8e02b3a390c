#pragma once

// The render service's delegate in the application shell: it adds the render plug-ins
// and resources, takes at most one client request per frame and sends back the export
// buffers (once), the input events (windowed) and the diagnostics' latest values to the
// profiler.

#include "tarven_render/client/service_channels.hpp"
#include "tarvenapp/app/app_delegate.hpp"

namespace tarven_render::service {

/// Present once the export buffers went to the client: they go out once per service.
struct ReadExportGpuBuffer {};

/// The exit code of a service ended by its client.
inline constexpr int kExitCode = 130;

class RenderDelegate final : public tarvenapp::app::AppDelegate {
public:
  RenderDelegate(client::ServiceChannels channels, bool headless, bool render_diagnostics)
      : channels_(std::move(channels)), headless_(headless), render_diagnostics_(render_diagnostics) {}

  /// With `render_diagnostics`, the frame-time and GPU diagnostics; the client images'
  /// render assets, the widgets' entity map, the pending launch, the client's gizmos and the
  /// deferred commands; windowed, the GUI plug-in.
  void configure_engine_app(app_framework::app::App& app) override;
  /// Windowed: the profiler's three plot groups.
  void setup(app_framework::ecs::World& world) override;
  /// Answers the pending launch.
  void on_scene_spawned(tarvenapp::app::SceneSpawnedContext context) override;
  /// One service frame: the request, a moved system camera's pose, the client's gizmos,
  /// the export buffers, the input events (windowed) and the metrics, in this order.
  void on_update(app_framework::ecs::World& world) override;
  /// Logs "Render thread panicked: {cause}".
  void on_panic(app_framework::ecs::World& world, const std::string& cause) override;

private:
  client::ServiceChannels channels_;
  bool headless_;
  bool render_diagnostics_;
};

}  // namespace tarven_render::service
