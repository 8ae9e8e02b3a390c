/*
 * Runs a body on its own thread and lets the owner poll for its end, wait for it up to a limit, or
 * join it and collect what it threw. The thread and the handle share one Completion, whose mutex
 * guards the fault and the finished flag; both are set in one step when the body ends.
 */
#include "tarven_render/platform/desktop/join_handle.hpp"

#include <pthread.h>

#include <system_error>
#include <utility>

#include "tarven_utils/fault.hpp"

namespace tarven_render::platform::desktop {

JoinHandle JoinHandle::spawn(std::function<void()> body, std::string name) {
  auto completion = std::make_shared<Completion>();
  std::thread thread;
  try {
    thread = std::thread([completion, body = std::move(body)] {
      std::exception_ptr fault;
      try {
        body();
      } catch (...) {
        // An exception that left the thread's function would terminate the process, so it is kept
        // for join() to hand over.
        fault = std::current_exception();
      }
      {
        std::lock_guard lock(completion->mutex);
        completion->fault = std::move(fault);
        completion->finished = true;
      }
      completion->ended.notify_all();
    });
  } catch (const std::system_error&) {
    tarven_utils::fault("failed to spawn thread");
  }
  // Named before the caller goes on, for debuggers and thread listings; Linux takes 15
  // characters.
  if (!name.empty()) pthread_setname_np(thread.native_handle(), name.substr(0, 15).c_str());
  return JoinHandle(std::move(thread), std::move(completion));
}

JoinHandle& JoinHandle::operator=(JoinHandle&& other) noexcept {
  if (this != &other) {
    // Assigning to a std::thread that is still joinable terminates the process, so this blocks
    // until the old body has ended.
    if (thread_.joinable()) thread_.join();
    thread_ = std::move(other.thread_);
    completion_ = std::move(other.completion_);
  }
  return *this;
}

JoinHandle::~JoinHandle() {
  if (thread_.joinable()) thread_.join();
}

bool JoinHandle::is_finished() const {
  if (!completion_) return true;
  std::lock_guard lock(completion_->mutex);
  return completion_->finished;
}

bool JoinHandle::wait_for(std::chrono::steady_clock::duration limit) const {
  if (!completion_) return true;
  std::unique_lock lock(completion_->mutex);
  // The flag is tested under the lock before any waiting, so a body that ended earlier yields true
  // at once, even with a zero or negative limit.
  return completion_->ended.wait_for(lock, limit, [&] { return completion_->finished; });
}

std::exception_ptr JoinHandle::join() {
  if (thread_.joinable()) thread_.join();
  if (!completion_) return nullptr;
  std::lock_guard lock(completion_->mutex);
  // The fault is handed out once; a second join() returns null.
  return std::exchange(completion_->fault, nullptr);
}

}  // namespace tarven_render::platform::desktop
