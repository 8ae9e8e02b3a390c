#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace velkora_scene_descriptor::serde {

/// The one error of a MessagePack read: the whole message, which binary readings
/// never place at a line and column.
struct MsgpackReadError {
  std::string text;
  /// Where the marker last taken starts, when the read stopped inside the value.
  std::optional<std::size_t> offset;

  const std::string& message() const { return text; }
};

}  // namespace velkora_scene_descriptor::serde
