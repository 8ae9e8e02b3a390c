// The JSON reader, MessagePack reader and debug text of composition files.

#include <velkora_scene_descriptor/serde/compiled_forms.hpp>

#include "vsd_loader/vsdx.hpp"

namespace velkora_scene_descriptor::serde {
VSD_COMPILE_FORMS(vsd_loader::vsdx::Include)
VSD_COMPILE_FORMS(vsd_loader::vsdx::VsdX)
}  // namespace velkora_scene_descriptor::serde
