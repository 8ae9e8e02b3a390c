/*
 * Swaps spdlog's default logger for one whose sink stores each record's logger name, level and
 * text, so a test can compare what was logged with a list. Constructing CapturedDefaultLogger
 * makes the swap and its destructor undoes it, so one must live for the whole span being observed.
 * Records below the level it was given do not reach the sink.
 */
#pragma once

// A default logger whose sink keeps every record, for tests of the plain logging
// interface. Restores the previous default logger when it goes away.

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace tarven_utils::testing {

struct CapturedRecord {
  std::string target;  // the record's logger name
  spdlog::level::level_enum level;
  std::string message;
  bool operator==(const CapturedRecord&) const = default;
  // Lets GoogleTest print a readable record when a comparison fails.
  friend void PrintTo(const CapturedRecord& r, std::ostream* os) {
    *os << "{" << r.target << ", " << spdlog::level::to_string_view(r.level).data() << ", " << r.message << "}";
  }
};

class CaptureSink : public spdlog::sinks::base_sink<std::mutex> {
public:
  std::vector<CapturedRecord> records() {
    // spdlog's base_sink holds this same mutex while it calls sink_it_. Reading must therefore
    // lock it, and sink_it_ must not, since a std::mutex cannot be locked twice by one thread.
    std::lock_guard lock(mutex_);
    return records_;
  }

protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    // The message only views its name and text, and the views may end with the call, so both are
    // copied into strings.
    records_.push_back({std::string(msg.logger_name.data(), msg.logger_name.size()), msg.level,
                        std::string(msg.payload.data(), msg.payload.size())});
  }
  void flush_() override {}

private:
  std::vector<CapturedRecord> records_;
};

class CapturedDefaultLogger {
public:
  // The old default is saved in the initialiser list, before the body replaces it.
  explicit CapturedDefaultLogger(spdlog::level::level_enum level)
      : previous_(spdlog::default_logger()), sink_(std::make_shared<CaptureSink>()) {
    auto logger = std::make_shared<spdlog::logger>("host", sink_);
    logger->set_level(level);
    spdlog::set_default_logger(logger);
  }
  ~CapturedDefaultLogger() { spdlog::set_default_logger(previous_); }

  std::vector<CapturedRecord> records() { return sink_->records(); }

private:
  std::shared_ptr<spdlog::logger> previous_;
  std::shared_ptr<CaptureSink> sink_;
};

}  // namespace tarven_utils::testing
