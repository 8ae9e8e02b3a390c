// The JSON reader, MessagePack reader and debug text of the asset specs, height fields and Gaussian clouds.

#include "velkora_scene_descriptor/serde/compiled_forms.hpp"

namespace velkora_scene_descriptor::serde {
VSD_ASSET_TYPES(VSD_COMPILE_FORMS)
}  // namespace velkora_scene_descriptor::serde
