#pragma once

// One capture in flight: its target, the sending end of its one-shot reply channel and
// its request id. Answering consumes the request; when the client has stopped listening
// the answer is dropped with the warning "Failed to send capture result: {}".

#include <cstddef>
#include <cstdint>
#include <string>

#include "tarven_render/capture/capture_result.hpp"
#include "tarven_render/capture/capture_target.hpp"
#include "tarven_utils/channel/oneshot.hpp"

namespace tarven_render::capture {

using RequestId = std::int32_t;

struct CaptureReq {
  CaptureTarget target;
  tarven_utils::channel::OneshotSender<CaptureResult> reply;
  RequestId id = 0;

  void dyn_image(DynImage image) &&;
  void fail(std::string message) &&;
  /// Export buffer `index` is ready.
  void buffer(std::size_t index) &&;
  void send(CaptureResult result) &&;
};

}  // namespace tarven_render::capture
