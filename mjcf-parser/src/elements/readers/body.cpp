// The readers of bodies, frames, geometries, joints, sites, cameras and lights.

#include "element_readers.hpp"

namespace mjcf_parser::de_wrap::detail {
MJCF_BODY_ELEMENTS(MJCF_COMPILE_READER)
}  // namespace mjcf_parser::de_wrap::detail
