#include "velkora_usd_scene/usd_diagnostic.hpp"

#include <utility>

namespace velkora_usd_scene {

UsdDiagnostic UsdDiagnostic::from_composition_error(usd::CompositionError error) {
  return UsdDiagnostic{std::string(usd::kind_name(error.kind)), std::move(error.message), std::move(error.detail)};
}

}  // namespace velkora_usd_scene
