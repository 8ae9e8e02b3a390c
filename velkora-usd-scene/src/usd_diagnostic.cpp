#include "velkora_usd_scene/usd_diagnostic.hpp"

#include "tarven_utils/utf8.hpp"

namespace velkora_usd_scene {

using tarven_utils::text::escape_invalid_utf8;

// Asset paths and prim names come from the layers as written: bytes that are not text are
// shown escaped, so that every diagnostic can be logged and printed.
UsdDiagnostic UsdDiagnostic::from_composition_error(usd::CompositionError error) {
  return UsdDiagnostic{std::string(usd::kind_name(error.kind)), escape_invalid_utf8(error.message),
                       escape_invalid_utf8(error.detail)};
}

}  // namespace velkora_usd_scene
