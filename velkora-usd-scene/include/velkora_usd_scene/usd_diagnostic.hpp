#pragma once

#include <optional>
#include <string>

#include "usd/composition_error.hpp"

namespace velkora_usd_scene {

/// One composition problem of a stage, kept to be reported after a successful import.
struct UsdDiagnostic {
  /// The kind's name, e.g. "UnresolvedLayer".
  std::string kind;
  /// The reader's text for people.
  std::string message;
  /// The reader's debug rendering of the error.
  std::optional<std::string> detail;

  static UsdDiagnostic from_composition_error(usd::CompositionError error);

  bool operator==(const UsdDiagnostic&) const = default;
};

}  // namespace velkora_usd_scene
