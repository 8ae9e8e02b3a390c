// The JSON reader, MessagePack reader and debug text of equality constraints and constraint force models.

#include "velkora_scene_descriptor/serde/compiled_forms.hpp"

namespace velkora_scene_descriptor::serde {
VSD_CONSTRAINT_TYPES(VSD_COMPILE_FORMS)
}  // namespace velkora_scene_descriptor::serde
