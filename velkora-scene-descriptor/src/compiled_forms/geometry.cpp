// The JSON reader, MessagePack reader and debug text of geometries, inertias and the simulation options.

#include "velkora_scene_descriptor/serde/compiled_forms.hpp"

namespace velkora_scene_descriptor::serde {
VSD_GEOMETRY_TYPES(VSD_COMPILE_FORMS)
}  // namespace velkora_scene_descriptor::serde
