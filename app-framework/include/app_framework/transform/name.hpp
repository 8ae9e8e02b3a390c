#pragma once

// A human-readable name for an entity (not unique).

#include <string>

namespace app_framework::transform {

struct Name {
  std::string value;
  bool operator==(const Name&) const = default;
};

}  // namespace app_framework::transform
