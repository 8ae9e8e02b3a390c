// The readers of assets and visual settings.

#include "element_readers.hpp"

namespace mjcf_parser::de_wrap::detail {
MJCF_ASSET_ELEMENTS(MJCF_COMPILE_READER)
}  // namespace mjcf_parser::de_wrap::detail
