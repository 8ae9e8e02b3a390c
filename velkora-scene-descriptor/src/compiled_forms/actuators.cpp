// The JSON reader, MessagePack reader and debug text of actuators.

#include "velkora_scene_descriptor/serde/compiled_forms.hpp"

namespace velkora_scene_descriptor::serde {
VSD_ACTUATOR_TYPES(VSD_COMPILE_FORMS)
}  // namespace velkora_scene_descriptor::serde
