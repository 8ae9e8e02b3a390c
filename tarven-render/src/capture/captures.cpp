/*
 * Keeps the client's record of each capture under its id, from request to collected result.
 * req_capture either stores an immediate error or queues a CaptureReq and keeps the receiving end
 * of its one-shot channel, which try_take and status then look at. sync starts a new round: it
 * clears the duplicate set, forgets released tasks and, if asked, waits for replies. It belongs
 * after the round's requests have been taken for sending, or the wait has nothing to answer it.
 */
#include "tarven_render/capture/captures.hpp"

#include <utility>

namespace tarven_render::capture {

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

const char* status_name(TaskStatus status) {
  switch (status) {
    case TaskStatus::Pending:
      return "pending";
    case TaskStatus::Done:
      return "done";
    case TaskStatus::Closed:
      return "closed";
  }
  return "closed";
}

Captures::Captures() : Captures(tarven_utils::channel::unbounded<RequestId>()) {}

Captures::Captures(std::pair<tarven_utils::channel::Sender<RequestId>, tarven_utils::channel::Receiver<RequestId>> drops)
    : drop_sender_(std::move(drops.first)), drop_receiver_(std::move(drops.second)) {}

CaptureTask Captures::req_capture(CaptureTarget target) {
  const RequestId id = next_id_;
  // Wraps at the end of the range: unsigned arithmetic, then back to the signed id.
  next_id_ = static_cast<RequestId>(static_cast<std::uint32_t>(next_id_) + 1u);
  const auto* sys_camera = std::get_if<SysCamera>(&target);
  // Tested before the insert below, so a refused camera index leaves no mark in requested_.
  if (sys_camera && sys_camera->camera_index != 0) {
    tasks_.insert_or_assign(id, Done{CaptureResult{CaptureResult::Error{kSysCameraIndex}}});
  } else if (!requested_.insert(target).second) {
    // Two requests for SceneCamera{0, 1} in one round give the first a pending entry and the
    // second this error, which try_take hands out like any other result.
    tasks_.insert_or_assign(id, Done{CaptureResult{CaptureResult::Error{kDuplicateRequest}}});
  } else {
    auto [reply, answer] = tarven_utils::channel::oneshot<CaptureResult>();
    reqs_.push_back(CaptureReq{std::move(target), std::move(reply), id});
    tasks_.insert_or_assign(id, Pending{std::move(answer)});
  }
  return CaptureTask(drop_sender_, id);
}

TakeOutcome Captures::try_take(const CaptureTask& task) {
  auto entry = tasks_.find(task.id());
  if (entry == tasks_.end()) return TaskClosed{};
  if (auto* done = std::get_if<Done>(&entry->second)) {
    CaptureResult result = std::move(done->result);
    tasks_.erase(entry);
    return result;
  }
  if (auto* pending = std::get_if<Pending>(&entry->second)) {
    auto got = pending->reply.try_recv();
    if (got) {
      // The reply already sits in got, so the entry and its receiver can go before the move.
      tasks_.erase(entry);
      return std::move(*got);
    }
    if (got.error() == tarven_utils::channel::TryRecvError::Empty) return NotReady{};
    tasks_.erase(entry);
  }
  return TaskClosed{};
}

TaskStatus Captures::status(RequestId id) const {
  const auto entry = tasks_.find(id);
  if (entry == tasks_.end() || std::holds_alternative<Closed>(entry->second)) return TaskStatus::Closed;
  if (std::holds_alternative<Done>(entry->second)) return TaskStatus::Done;
  const auto& reply = std::get<Pending>(entry->second).reply;
  // Asked before is_disconnected, so a reply that has arrived counts as done even if its sender is
  // gone.
  if (reply.holds_reply()) return TaskStatus::Done;
  return reply.is_disconnected() ? TaskStatus::Closed : TaskStatus::Pending;
}

void Captures::forget_released() {
  while (auto id = drop_receiver_.try_recv()) tasks_.erase(*id);
}

std::expected<void, tarven_utils::channel::TryRecvError> Captures::sync(bool wait, std::chrono::milliseconds limit) {
  requested_.clear();
  forget_released();
  if (!wait) return {};
  // One deadline covers the whole loop: with a limit of 100 ms and a first reply after 70 ms, the
  // next wait has 30 ms left.
  const Clock::time_point deadline = Clock::now() + limit;
  for (auto& [id, state] : tasks_) {
    auto* pending = std::get_if<Pending>(&state);
    if (!pending) continue;
    tarven_utils::channel::OneshotReceiver<CaptureResult> reply = std::move(pending->reply);
    state = Closed{};
    auto got = reply.recv_deadline(deadline);
    if (got) {
      state = Done{std::move(*got)};
      continue;
    }
    // The entry stays Closed, so a later sync skips it and goes on to the remaining tasks.
    if (got.error() == tarven_utils::channel::RecvTimeoutError::Disconnected) return std::unexpected(tarven_utils::channel::TryRecvError::Disconnected);
    // Still missing: back to pending with its receiver, for a later reply.
    state = Pending{std::move(reply)};
    return std::unexpected(tarven_utils::channel::TryRecvError::Empty);
  }
  return {};
}

}  // namespace tarven_render::capture
