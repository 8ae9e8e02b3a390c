#pragma once

// Info messages of one log target, for tests that count them. The process's one global
// subscriber, installed on first use; `installed` clears what earlier tests left.

#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "tarven_log/subscriber.hpp"

namespace render_toolkit_test {

class LogLines : public tarven_log::Subscriber {
public:
  bool enabled(const tarven_log::Metadata& m) const override { return m.level == tarven_log::Level::Info; }
  void event(const tarven_log::Event& event) override {
    const std::lock_guard lock(mutex_);
    lines_.push_back(event.fields()[0].value);
  }
  std::vector<std::string> lines() {
    const std::lock_guard lock(mutex_);
    return lines_;
  }
  static LogLines& installed() {
    static const std::shared_ptr<LogLines> made = [] {
      auto lines = std::make_shared<LogLines>();
      if (!tarven_log::set_global_default(lines)) throw std::runtime_error("another subscriber owns the process");
      return lines;
    }();
    const std::lock_guard lock(made->mutex_);
    made->lines_.clear();
    return *made;
  }

private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

}  // namespace render_toolkit_test
