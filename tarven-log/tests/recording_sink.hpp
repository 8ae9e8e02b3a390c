#pragma once

#include <mutex>
#include <vector>

#include "tarven_log/sink/log_sink.hpp"

namespace tarven_log::testing {

/// Keeps a copy of every record it receives.
class RecordingSink : public sink::LogSink {
public:
  void on_record(const sink::LogRecord& record) override {
    const std::lock_guard lock(mutex_);
    records_.push_back(record);
  }

  std::vector<sink::LogRecord> records() const {
    const std::lock_guard lock(mutex_);
    return records_;
  }

private:
  mutable std::mutex mutex_;
  std::vector<sink::LogRecord> records_;
};

}  // namespace tarven_log::testing
