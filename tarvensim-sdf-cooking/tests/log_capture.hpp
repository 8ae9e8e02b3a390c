#pragma once

// Records the warnings of the process-wide logging facade, so tests can check what the
// cooking code reported.

#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "tarven_log/subscriber.hpp"

namespace tarvensim_sdf_cooking::test {

struct LoggedWarning {
  std::string target;
  std::string message;
};

class WarningCapture : public tarven_log::Subscriber {
public:
  bool enabled(const tarven_log::Metadata& metadata) const override {
    return metadata.level == tarven_log::Level::Warn;
  }
  void event(const tarven_log::Event& event) override {
    const std::lock_guard lock(mutex_);
    warnings_.push_back({std::string(event.metadata().target), event.fields()[0].value});
  }
  /// The warnings logged since the last call.
  std::vector<LoggedWarning> take() {
    const std::lock_guard lock(mutex_);
    return std::exchange(warnings_, {});
  }

  /// The capture installed as the process-wide subscriber (installed on first use), emptied.
  static WarningCapture& installed() {
    static const std::shared_ptr<WarningCapture> capture = [] {
      auto made = std::make_shared<WarningCapture>();
      if (!tarven_log::set_global_default(made)) throw std::runtime_error("another subscriber owns the process");
      return made;
    }();
    capture->take();
    return *capture;
  }

private:
  std::mutex mutex_;
  std::vector<LoggedWarning> warnings_;
};

}  // namespace tarvensim_sdf_cooking::test
