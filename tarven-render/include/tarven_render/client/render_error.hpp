#pragma once

#include <string>
#include <variant>

#include "tarven_utils/channel/channel_errors.hpp"

namespace tarven_render::client {

/// The error of every fallible client operation.
struct RenderError {
  /// The service is gone: the request channel is disconnected.
  struct Closed {
    bool operator==(const Closed&) const = default;
  };
  struct InvalidArgument {
    bool operator==(const InvalidArgument&) const = default;
  };
  /// The working directory could not be read while resolving a model's path.
  struct InvalidFile {
    bool operator==(const InvalidFile&) const = default;
  };
  struct Other {
    std::string message;
    bool operator==(const Other&) const = default;
  };
  /// A one-shot reply could not be taken.
  struct Capture {
    tarven_utils::channel::TryRecvError error;
    bool operator==(const Capture&) const = default;
  };

  /// The caller's interrupt check gave a wait up (see `RenderApp::set_interrupt_check`).
  struct Interrupted {
    bool operator==(const Interrupted&) const = default;
  };

  std::variant<Closed, InvalidArgument, InvalidFile, Other, Capture, Interrupted> value;

  bool operator==(const RenderError&) const = default;
};

}  // namespace tarven_render::client
