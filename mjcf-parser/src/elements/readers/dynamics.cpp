// The readers of actuators, equality constraints, tendons and sensors.

#include "element_readers.hpp"

namespace mjcf_parser::de_wrap::detail {
MJCF_DYNAMICS_ELEMENTS(MJCF_COMPILE_READER)
}  // namespace mjcf_parser::de_wrap::detail
