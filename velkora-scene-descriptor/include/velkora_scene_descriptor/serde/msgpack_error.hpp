#pragma once

#include <string>

namespace velkora_scene_descriptor::serde {

/// The one error of a MessagePack read: the whole message, which binary readings
/// never place at a line and column.
struct MsgpackReadError {
  std::string text;

  const std::string& message() const { return text; }
};

}  // namespace velkora_scene_descriptor::serde
