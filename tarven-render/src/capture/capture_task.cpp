#include "tarven_render/capture/capture_task.hpp"

#include <utility>

namespace tarven_render::capture {

CaptureTask::CaptureTask(CaptureTask&& other) noexcept : drops_(std::exchange(other.drops_, std::nullopt)), id_(other.id_) {}

CaptureTask& CaptureTask::operator=(CaptureTask&& other) noexcept {
  if (this != &other) {
    release();
    drops_ = std::exchange(other.drops_, std::nullopt);
    id_ = other.id_;
  }
  return *this;
}

CaptureTask::~CaptureTask() { release(); }

void CaptureTask::release() {
  // The client may be gone already: then nobody needs the id.
  if (drops_) (void)drops_->send(id_);
  drops_.reset();
}

}  // namespace tarven_render::capture
