#pragma once

// GPU time spans for the render diagnostics. With RenderDiagnosticsPlugin (the
// recorder) in the app, a span opened with `time_span` and closed by its guard is timed
// with timestamp queries in the frame's commands; once the frame has finished on the
// GPU, its length in milliseconds joins the main world's DiagnosticsStore as
// "render/<name>/elapsed_gpu". Without the recorder (or timestamps on the device)
// spans cost nothing. Open and close spans outside render passes.

#include <cstdint>
#include <memory>
#include <string>

#include "app_framework/app/plugin.hpp"
#include "app_framework/ecs/world.hpp"
#include "tarven_utils/type_name.hpp"

namespace app_framework::render {

class RenderDiagnosticsPlugin final : public app::Plugin {
public:
  void build(app::App& app) override;
};

struct GpuSpanRecorder;

/// An open span; closing it (`end` or the destructor) writes its end timestamp.
class TimeSpan {
public:
  TimeSpan() = default;
  TimeSpan(std::shared_ptr<GpuSpanRecorder> recorder, std::size_t span) : recorder_(std::move(recorder)), span_(span) {}
  TimeSpan(TimeSpan&& other) noexcept : recorder_(std::move(other.recorder_)), span_(other.span_) {}
  TimeSpan& operator=(TimeSpan&&) = delete;
  ~TimeSpan() { end(); }
  void end();

private:
  std::shared_ptr<GpuSpanRecorder> recorder_;
  std::size_t span_ = 0;
};

/// Opens the span `name` in the frame's commands (during the Render schedule).
TimeSpan time_span(ecs::World& render, std::string name);

}  // namespace app_framework::render

TARVEN_TYPE_NAME(app_framework::render::RenderDiagnosticsPlugin, "app_framework::render::RenderDiagnosticsPlugin");
