#pragma once

#include <string>
#include <utility>
#include <exception>

namespace tarven_utils {

/// A broken invariant: ends the current call (never the process) and carries the
/// exact message callers and tests compare against.
class Fault : public std::exception {
public:
  explicit Fault(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& message() const noexcept { return message_; }

private:
  std::string message_;
};

/// Throws a `Fault` with `message`.
[[noreturn]] inline void fault(std::string message) { throw Fault(std::move(message)); }

/// Throws a `Fault` with "assertion failed: <condition>".
[[noreturn]] void fail_check(const char* condition);

/// Faults with "assertion failed: <condition>" when `ok` is false.
inline void check(bool ok, const char* condition) {
  if (!ok) fail_check(condition);
}

}  // namespace tarven_utils
