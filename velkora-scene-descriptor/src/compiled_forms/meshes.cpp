// The JSON reader, MessagePack reader and debug text of meshes and decomposition settings.

#include "velkora_scene_descriptor/serde/compiled_forms.hpp"

namespace velkora_scene_descriptor::serde {
VSD_MESH_TYPES(VSD_COMPILE_FORMS)
}  // namespace velkora_scene_descriptor::serde
