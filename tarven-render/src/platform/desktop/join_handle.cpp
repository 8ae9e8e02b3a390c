#include "tarven_render/platform/desktop/join_handle.hpp"

#include <system_error>

#include "tarven_utils/fault.hpp"

namespace tarven_render::platform::desktop {

JoinHandle JoinHandle::spawn(std::function<void()> body) {
  auto completion = std::make_shared<Completion>();
  std::thread thread;
  try {
    thread = std::thread([completion, body = std::move(body)] {
      try {
        body();
      } catch (...) {
        completion->fault = std::current_exception();
      }
      completion->finished.store(true, std::memory_order_release);
    });
  } catch (const std::system_error&) {
    tarven_utils::fault("failed to spawn thread");
  }
  return JoinHandle(std::move(thread), std::move(completion));
}

JoinHandle::~JoinHandle() {
  if (!thread_.joinable()) return;
  if (is_finished()) thread_.join();
  else thread_.detach();
}

bool JoinHandle::is_finished() const {
  return !completion_ || completion_->finished.load(std::memory_order_acquire);
}

std::exception_ptr JoinHandle::join() {
  if (thread_.joinable()) thread_.join();
  return completion_ ? std::exchange(completion_->fault, nullptr) : nullptr;
}

}  // namespace tarven_render::platform::desktop
