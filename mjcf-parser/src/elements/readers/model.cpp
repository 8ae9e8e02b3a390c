// The readers of the model root, default classes, compiler and option settings, keyframes and the other sections.

#include "element_readers.hpp"

namespace mjcf_parser::de_wrap::detail {
MJCF_MODEL_ELEMENTS(MJCF_COMPILE_READER)
}  // namespace mjcf_parser::de_wrap::detail
