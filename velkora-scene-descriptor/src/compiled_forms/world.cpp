// The JSON reader, MessagePack reader and debug text of the world, keyframes,
// extensions, statistics, collision ignores and tendons.

#include "velkora_scene_descriptor/serde/compiled_forms.hpp"

namespace velkora_scene_descriptor::serde {
VSD_WORLD_TYPES(VSD_COMPILE_FORMS)
}  // namespace velkora_scene_descriptor::serde
