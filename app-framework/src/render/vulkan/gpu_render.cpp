#include "app_framework/render/gpu_render.hpp"

#include <fmt/format.h>

#include "app_framework/asset/asset_plugin.hpp"
#include "app_framework/render/gpu_image.hpp"
#include "camera_systems.hpp"
#include "screenshot_systems.hpp"
#include "window_surfaces.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "tarven_log/log.hpp"
#include "tarven_utils/fault.hpp"

namespace app_framework::render {

RenderDevice* find_render_device(ecs::World& render) {
  auto* device = render.get_resource<std::shared_ptr<RenderDevice>>();
  return device ? device->get() : nullptr;
}

RenderDevice& render_device(ecs::World& render) {
  RenderDevice* device = find_render_device(render);
  if (!device) tarven_utils::fault("The render world has no device: give RenderPlugin its creation settings");
  return *device;
}

PipelineCache& pipeline_cache(ecs::World& render) { return *render.resource<std::shared_ptr<PipelineCache>>(); }

RenderContext::~RenderContext() {
  if (!device) return;
  try {
    device->wait_idle();
  } catch (const tarven_utils::Fault& fault) {
    TARVEN_LOG_ERROR("app_framework::render", "Waiting for the GPU at shutdown failed: {}", fault.message());
  }
}

CommandEncoder& command_encoder(ecs::World& render) {
  RenderContext& context = render.resource<RenderContext>();
  if (!context.encoder) tarven_utils::fault("The frame's command encoder is open only during the Render set");
  return *context.encoder;
}

namespace {

void begin_frame(ecs::World& render) {
  pipeline_cache(render).process_queue();
  render.resource<RenderContext>().encoder = std::make_shared<CommandEncoder>(render_device(render), "frame");
}

void submit_frame(ecs::World& render) {
  RenderContext& context = render.resource<RenderContext>();
  std::vector<CommandBuffer> buffers;
  buffers.push_back(context.encoder->finish());
  context.encoder.reset();
  auto callbacks = std::exchange(context.on_frame_done, {});
  RenderDevice& device = render_device(render);
  const std::uint64_t frame = device.submit(std::move(buffers), [callbacks = std::move(callbacks)] {
    for (const auto& callback : callbacks) callback();
  });
  device.wait_for(std::exchange(context.previous_frame, frame));
}

void end_frame(ecs::World& render) {
  render.resource<TextureCache>().update();
  render_device(render).poll();
}

}  // namespace

void build_gpu_rendering(app::App& app, const RenderCreation& creation) {
  auto device = RenderDevice::create(creation);
  if (!device) tarven_utils::fault(fmt::format("Could not create the render device: {}", device.error().message()));
  app::SubApp& render = render_app(app);
  ecs::World& world = render.world();
  std::optional<std::filesystem::path> cache_file;
  if (creation.pipeline_cache_file) cache_file = *creation.pipeline_cache_file;
  world.insert_resource(std::make_shared<PipelineCache>(**device, cache_file));
  world.insert_resource(*device);
  world.init_resource<TextureCache>();
  world.insert_resource(RenderContext(*device));
  asset::init_asset<image::Image>(app);
  app.add_plugins(RenderAssetPlugin<GpuImage>{});
  world.insert_resource(make_view_uniforms(**device));
  world.insert_resource(make_blit_pipeline(**device));
  world.insert_resource(RenderSubApp{&render});
  world.init_resource<ManualTextureViews>();
  world.insert_resource(WindowSurfaces(*device));
  ScreenshotChannel screenshots;
  world.insert_resource(screenshots);
  app.insert_resource(screenshots);
  app.add_systems(app::First, app::system("deliver_screenshots", &deliver_screenshots));
  render.schedule(ExtractSchedule).add_systems(app::system("extract_cameras", &extract_cameras));
  render.schedule(ExtractSchedule).add_systems(app::system("extract_screenshots", &extract_screenshots));
  render.schedule(ExtractSchedule).add_systems(app::system("extract_windows", &extract_windows));
  app::Schedule& schedule = render.schedule(Render);
  schedule.add_systems(app::system("begin_frame", &begin_frame).in_set(std::string(RenderSet::ExtractCommands)));
  schedule.add_systems(app::system("prepare_windows", &prepare_windows).in_set(std::string(RenderSet::ManageViews)));
  schedule.add_systems(app::system("prepare_view_targets", &prepare_view_targets)
                           .in_set(std::string(RenderSet::ManageViews))
                           .after("prepare_windows"));
  schedule.add_systems(app::system("prepare_view_uniforms", &prepare_view_uniforms).in_set(std::string(RenderSet::PrepareResources)));
  schedule.add_systems(app::system("drive_cameras", &drive_cameras).in_set(std::string(RenderSet::Render)));
  schedule.add_systems(app::system("capture_screenshots", &capture_screenshots)
                           .in_set(std::string(RenderSet::Render))
                           .after("drive_cameras"));
  schedule.add_systems(app::system("transition_windows", &transition_windows)
                           .in_set(std::string(RenderSet::Render))
                           .after("capture_screenshots"));
  schedule.add_systems(app::system("submit_frame", &submit_frame).in_set(std::string(RenderSet::Cleanup)));
  schedule.add_systems(app::system("present_windows", &present_windows)
                           .in_set(std::string(RenderSet::Cleanup))
                           .after("submit_frame"));
  schedule.add_systems(app::system("end_frame", &end_frame).in_set(std::string(RenderSet::Cleanup)).after("present_windows"));
}

}  // namespace app_framework::render
