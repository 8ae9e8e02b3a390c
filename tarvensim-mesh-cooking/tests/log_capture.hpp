#pragma once

// Records the warnings and debug lines of the process-wide logging facade, so tests
// can check what the cooking code reported.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tarven_log/subscriber.hpp"

namespace tarvensim_mesh_cooking::test {

struct LoggedLine {
  std::string target;
  tarven_log::Level level;
  std::string message;
};

class LogCapture : public tarven_log::Subscriber {
public:
  bool enabled(const tarven_log::Metadata& metadata) const override {
    return metadata.level == tarven_log::Level::Warn || metadata.level == tarven_log::Level::Debug;
  }
  void event(const tarven_log::Event& event) override {
    const std::lock_guard lock(mutex_);
    lines_.push_back({std::string(event.metadata().target), event.metadata().level, event.fields()[0].value});
  }
  /// The lines logged since the last call, at `level`.
  std::vector<LoggedLine> take(tarven_log::Level level) {
    const std::lock_guard lock(mutex_);
    std::vector<LoggedLine> picked;
    for (auto& line : lines_) {
      if (line.level == level) picked.push_back(std::move(line));
    }
    lines_.clear();
    return picked;
  }

  /// The capture installed as the process-wide subscriber (installed on first use).
  static LogCapture& installed() {
    static const std::shared_ptr<LogCapture> capture = [] {
      auto made = std::make_shared<LogCapture>();
      if (!tarven_log::set_global_default(made)) throw std::runtime_error("another subscriber owns the process");
      return made;
    }();
    capture->take(tarven_log::Level::Warn);
    return *capture;
  }

private:
  std::mutex mutex_;
  std::vector<LoggedLine> lines_;
};

}  // namespace tarvensim_mesh_cooking::test
