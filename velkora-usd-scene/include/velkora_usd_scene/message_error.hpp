#pragma once

#include <string>

namespace velkora_usd_scene {

/// An import error: one formatted text, passed on unchanged to whoever reports it.
struct MessageError {
  std::string text;

  const std::string& message() const { return text; }
};

}  // namespace velkora_usd_scene
