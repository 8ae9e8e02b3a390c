// The JSON reader, MessagePack reader and debug text of colours, materials and textures.

#include "velkora_scene_descriptor/serde/compiled_forms.hpp"

namespace velkora_scene_descriptor::serde {
VSD_MATERIAL_TYPES(VSD_COMPILE_FORMS)
}  // namespace velkora_scene_descriptor::serde
