/*
 * Turns each event into a spdlog log_msg and hands it straight to the colour sink, with no spdlog
 * logger and so no spdlog level check in between; the formatter set here lays out the line.
 */
#include "console_layer.hpp"

#include <string>

#include "console_formatter.hpp"
#include "spdlog_level.hpp"

namespace tarven_log::platform::native {

ConsoleLayer::ConsoleLayer(std::FILE* out, bool colour)
    : sink_(std::make_shared<spdlog::sinks::ansicolor_sink<spdlog::details::console_mutex>>(
          out, colour ? spdlog::color_mode::always : spdlog::color_mode::never)) {
  sink_->set_formatter(std::make_unique<ConsoleFormatter>());
  sink_->set_color(spdlog::level::trace, sink_->magenta);
  sink_->set_color(spdlog::level::debug, sink_->blue);
  sink_->set_color(spdlog::level::info, sink_->green);
  sink_->set_color(spdlog::level::warn, sink_->yellow);
  sink_->set_color(spdlog::level::err, sink_->red);
}

void ConsoleLayer::on_event(const Event& event) {
  const Metadata& metadata = event.metadata();
  // The log_msg below only views this string, so it has to outlive the log call.
  const std::string text = format_fields(event);
  sink_->log(spdlog::details::log_msg(spdlog::log_clock::now(), spdlog::source_loc{}, metadata.target,
                                      to_spdlog(metadata.level), text));
}

}  // namespace tarven_log::platform::native
