/*
 * Hands lists of sync items from a sender to a receiver through one mutex-guarded queue, first in,
 * first out. The sender must lock its reference for each send and returns false once the queue is
 * gone; receiving never waits for a list.
 */
#include "render_toolkit/render_utils/export.hpp"

namespace render_toolkit::render_utils {

bool SyncChannel::Sender::send(std::vector<SyncItem> items) const {
  const std::shared_ptr<Queue> queue = queue_.lock();
  if (!queue) return false;
  const std::scoped_lock lock(queue->mutex);
  queue->lists.push_back(std::move(items));
  return true;
}

std::optional<std::vector<SyncItem>> SyncChannel::Receiver::try_receive() {
  const std::scoped_lock lock(queue_->mutex);
  if (queue_->lists.empty()) return std::nullopt;
  std::vector<SyncItem> items = std::move(queue_->lists.front());
  queue_->lists.pop_front();
  return items;
}

std::pair<SyncChannel::Sender, SyncChannel::Receiver> SyncChannel::open() {
  // This local reference ends on return, so the ends alone decide how long the queue lives.
  auto queue = std::make_shared<Queue>();
  return {Sender(queue), Receiver(queue)};
}

}  // namespace render_toolkit::render_utils
