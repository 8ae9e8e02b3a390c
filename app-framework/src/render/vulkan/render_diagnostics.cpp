#include "app_framework/render/render_diagnostics.hpp"

#include <array>
#include <mutex>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "app_framework/app/app.hpp"
#include "app_framework/app/frame_time_diagnostics.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "app_framework/render/render_plugin.hpp"
#include "tarven_log/log.hpp"
#include "vk_check.hpp"

namespace app_framework::render {

/// Two query pools used by alternate frames: a frame's pool is reset two frames later,
/// when the frame has finished (each frame waits for the one before).
struct GpuSpanRecorder {
  static constexpr std::uint32_t kSpansPerFrame = 64;

  struct Span {
    std::string name;
    bool closed = false;
  };
  struct Measured {
    std::mutex mutex;
    std::vector<std::pair<std::string, double>> spans;  // name, milliseconds
  };

  std::shared_ptr<RenderDevice> device;
  std::array<VkQueryPool, 2> pools{};
  std::size_t frame = 0;
  VkCommandBuffer commands = VK_NULL_HANDLE;  // the open frame's, null between frames
  std::vector<Span> spans;
  bool warned_full = false;
  std::shared_ptr<Measured> measured = std::make_shared<Measured>();

  VkQueryPool pool() const { return pools[frame % 2]; }

  ~GpuSpanRecorder() {
    for (VkQueryPool p : pools) vkDestroyQueryPool(device->device(), p, nullptr);
  }
};

/// The recorder as a render-world resource (shared with the spans it opened).
struct GpuSpans {
  std::shared_ptr<GpuSpanRecorder> recorder;
};

/// Measured spans on their way to the main world.
struct MeasuredGpuSpans {
  std::shared_ptr<GpuSpanRecorder::Measured> measured;
};

void TimeSpan::end() {
  if (!recorder_) return;
  GpuSpanRecorder& r = *recorder_;
  if (r.commands && !r.spans[span_].closed) {
    vkCmdWriteTimestamp2(r.commands, VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT, r.pool(), static_cast<std::uint32_t>(2 * span_ + 1));
    r.spans[span_].closed = true;
  }
  recorder_.reset();
}

TimeSpan time_span(ecs::World& render, std::string name) {
  const GpuSpans* spans = render.get_resource<GpuSpans>();
  if (!spans || !spans->recorder || !spans->recorder->commands) return {};
  GpuSpanRecorder& r = *spans->recorder;
  if (r.spans.size() == GpuSpanRecorder::kSpansPerFrame) {
    if (!std::exchange(r.warned_full, true))
      TARVEN_LOG_WARN("app_framework::render", "More than {} GPU time spans in a frame: the rest are not timed",
                      GpuSpanRecorder::kSpansPerFrame);
    return {};
  }
  const std::size_t index = r.spans.size();
  r.spans.push_back({std::move(name), false});
  vkCmdWriteTimestamp2(r.commands, VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT, r.pool(), static_cast<std::uint32_t>(2 * index));
  return TimeSpan(spans->recorder, index);
}

namespace {

void begin_spans(ecs::World& render) {
  GpuSpanRecorder& r = *render.resource<GpuSpans>().recorder;
  r.commands = command_encoder(render).handle();
  ++r.frame;
  r.spans.clear();
  vkCmdResetQueryPool(r.commands, r.pool(), 0, 2 * GpuSpanRecorder::kSpansPerFrame);
}

void finish_spans(ecs::World& render) {
  auto recorder = render.resource<GpuSpans>().recorder;
  recorder->commands = VK_NULL_HANDLE;
  std::vector<std::string> names;
  for (const GpuSpanRecorder::Span& span : recorder->spans)
    names.push_back(span.closed ? span.name : std::string());
  // The frame's commands reset the pool even when no span was opened: the callback holds
  // the recorder (and so its pools) until the frame is done on the GPU.
  const VkQueryPool pool = recorder->pool();
  render.resource<RenderContext>().on_frame_done.push_back([recorder, pool, names = std::move(names)] {
    if (names.empty()) return;
    std::vector<std::uint64_t> stamps(2 * names.size());
    vk_check(vkGetQueryPoolResults(recorder->device->device(), pool, 0, static_cast<std::uint32_t>(stamps.size()),
                                   stamps.size() * sizeof(std::uint64_t), stamps.data(), sizeof(std::uint64_t),
                                   VK_QUERY_RESULT_64_BIT | VK_QUERY_RESULT_WAIT_BIT),
             "vkGetQueryPoolResults");
    // Ticks × nanoseconds per tick → milliseconds.
    const double period = recorder->device->limits().timestampPeriod;
    std::lock_guard lock(recorder->measured->mutex);
    for (std::size_t i = 0; i < names.size(); ++i)
      if (!names[i].empty())
        recorder->measured->spans.emplace_back(names[i], double(stamps[2 * i + 1] - stamps[2 * i]) * period / 1e6);
  });
}

void record_spans(ecs::World& main) {
  auto measured = main.resource<MeasuredGpuSpans>().measured;
  std::vector<std::pair<std::string, double>> spans;
  {
    std::lock_guard lock(measured->mutex);
    spans = std::exchange(measured->spans, {});
  }
  auto& store = main.init_resource<app::DiagnosticsStore>();
  for (const auto& [name, milliseconds] : spans)
    store.at(fmt::format("render/{}/elapsed_gpu", name)).add_measurement(milliseconds);
}

}  // namespace

void RenderDiagnosticsPlugin::build(app::App& app) {
  app::SubApp& render = render_app(app);
  RenderDevice& device = render_device(render.world());
  if (!device.has_timestamps()) {
    TARVEN_LOG_WARN("app_framework::render", "The device writes no timestamps: GPU time spans are off");
    return;
  }
  auto recorder = std::make_shared<GpuSpanRecorder>();
  recorder->device = device.shared_from_this();
  for (VkQueryPool& pool : recorder->pools) {
    auto info = vk_info<VkQueryPoolCreateInfo>(VK_STRUCTURE_TYPE_QUERY_POOL_CREATE_INFO);
    info.queryType = VK_QUERY_TYPE_TIMESTAMP;
    info.queryCount = 2 * GpuSpanRecorder::kSpansPerFrame;
    vk_check(vkCreateQueryPool(device.device(), &info, nullptr, &pool), "vkCreateQueryPool");
  }
  app.init_resource<app::DiagnosticsStore>();
  app.insert_resource(MeasuredGpuSpans{recorder->measured});
  app.add_systems(app::First, app::system("record_gpu_spans", &record_spans));
  render.world().insert_resource(GpuSpans{recorder});
  app::Schedule& schedule = render.schedule(Render);
  schedule.add_systems(app::system("begin_gpu_spans", &begin_spans)
                           .in_set(std::string(RenderSet::ExtractCommands))
                           .after("begin_frame"));
  schedule.add_systems(app::system("finish_gpu_spans", &finish_spans)
                           .in_set(std::string(RenderSet::Cleanup))
                           .before("submit_frame"));
}

}  // namespace app_framework::render
