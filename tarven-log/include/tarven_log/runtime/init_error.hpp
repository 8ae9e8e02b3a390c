#pragma once

#include <string>
#include <utility>

namespace tarven_log::runtime {

/// Process logging could not be set up; the message is shown as it is.
class InitError {
public:
  explicit InitError(std::string message) : message_(std::move(message)) {}
  const std::string& message() const { return message_; }

private:
  std::string message_;
};

}  // namespace tarven_log::runtime
