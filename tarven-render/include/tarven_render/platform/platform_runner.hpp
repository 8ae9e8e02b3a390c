#pragma once

// How the client reaches the service it started, whichever thread runs it: whether it
// has ended, what to report once it is gone, and how to stop it.

#include "tarven_render/client/client_request.hpp"
#include "tarven_render/client/render_error.hpp"
#include "tarven_render/client/sliced_wait.hpp"
#include "tarven_utils/channel/channel.hpp"

namespace tarven_render::platform {

class PlatformRunner {
public:
  virtual ~PlatformRunner() = default;

  /// The service has ended.
  virtual bool is_finished() = 0;
  /// After a send to the service failed: waits for what is left of the service and
  /// returns the error to report; rethrows the fault the service ended with.
  virtual client::RenderError handle_request_disconnect() = 0;
  /// Asks the service to end and waits a bounded time, in slices that ask
  /// `interrupted` between them; false when it gave the wait up.
  virtual bool stop(tarven_utils::channel::Sender<client::ClientRequest>& requests,
                    const client::InterruptCheck& interrupted = {}) = 0;
};

}  // namespace tarven_render::platform
