#pragma once

#include <string>
#include <utility>

namespace tarven_log::runtime {

/// The running logger could not be changed; the message is shown as it is.
class ControlError {
public:
  explicit ControlError(std::string message) : message_(std::move(message)) {}
  const std::string& message() const { return message_; }

private:
  std::string message_;
};

}  // namespace tarven_log::runtime
