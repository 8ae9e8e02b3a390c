#pragma once

// The handle of one capture given to the caller. Releasing it (on any thread) returns
// its request id on the drop channel; the client forgets the task at its next sync.

#include <optional>

#include "tarven_render/capture/capture_req.hpp"
#include "tarven_utils/channel/channel.hpp"

namespace tarven_render::capture {

class CaptureTask {
public:
  CaptureTask(tarven_utils::channel::Sender<RequestId> drops, RequestId id) : drops_(std::move(drops)), id_(id) {}
  CaptureTask(CaptureTask&& other) noexcept;
  CaptureTask& operator=(CaptureTask&& other) noexcept;
  CaptureTask(const CaptureTask&) = delete;
  CaptureTask& operator=(const CaptureTask&) = delete;
  ~CaptureTask();

  RequestId id() const { return id_; }

private:
  void release();

  std::optional<tarven_utils::channel::Sender<RequestId>> drops_;
  RequestId id_;
};

}  // namespace tarven_render::capture
