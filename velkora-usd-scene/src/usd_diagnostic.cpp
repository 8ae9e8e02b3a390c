#include "velkora_usd_scene/usd_diagnostic.hpp"

#include "usd/message_text.hpp"

namespace velkora_usd_scene {

// Asset paths and prim names come from the layers as written: bytes that are not text are
// shown escaped, so that every diagnostic can be logged and printed.
UsdDiagnostic UsdDiagnostic::from_composition_error(usd::CompositionError error) {
  return UsdDiagnostic{std::string(usd::kind_name(error.kind)), usd::escape_invalid_utf8(error.message),
                       usd::escape_invalid_utf8(error.detail)};
}

}  // namespace velkora_usd_scene
