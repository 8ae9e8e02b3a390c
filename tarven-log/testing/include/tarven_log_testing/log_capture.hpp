#pragma once

// Captures what the process logs during a test as "target|level|message" lines, and
// puts the previous default logger back afterwards. The capture lets records of
// `level` and above through (all by default).

#include <memory>
#include <sstream>
#include <string>

#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

namespace tarven_log_testing {

class LogCapture {
public:
  explicit LogCapture(spdlog::level::level_enum level = spdlog::level::trace) : previous_(spdlog::default_logger()) {
    auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(out_);
    sink->set_pattern("%n|%l|%v");
    auto logger = std::make_shared<spdlog::logger>("default", sink);
    logger->set_level(level);
    spdlog::set_default_logger(logger);
  }
  ~LogCapture() { spdlog::set_default_logger(previous_); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::string text() const { return out_.str(); }

private:
  std::ostringstream out_;
  std::shared_ptr<spdlog::logger> previous_;
};

}  // namespace tarven_log_testing
