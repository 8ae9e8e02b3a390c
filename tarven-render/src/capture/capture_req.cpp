/*
 * Answers a capture request exactly through its reply channel: dyn_image, fail and buffer wrap
 * their argument in a CaptureResult and pass it to send. The methods are rvalue-only, because send
 * moves the reply end out of the request.
 */
#include "tarven_render/capture/capture_req.hpp"

#include "tarven_log/log.hpp"

namespace tarven_render::capture {

void CaptureReq::dyn_image(DynImage image) && { std::move(*this).send(CaptureResult{std::move(image)}); }

void CaptureReq::fail(std::string message) && {
  std::move(*this).send(CaptureResult{CaptureResult::Error{std::move(message)}});
}

void CaptureReq::buffer(std::size_t index) && { std::move(*this).send(CaptureResult{CaptureResult::Buffer{index}}); }

void CaptureReq::send(CaptureResult result) && {
  // An undelivered result is logged and dropped; the caller is not told.
  if (auto sent = std::move(reply).send(std::move(result)); !sent) {
    TARVEN_LOG_WARN("tarven_render::capture", "Failed to send capture result: {}", tarven_utils::channel::message(sent.error()));
  }
}

}  // namespace tarven_render::capture
