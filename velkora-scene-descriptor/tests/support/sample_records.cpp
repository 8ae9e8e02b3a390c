// The JSON reader, MessagePack reader and debug text of the sample records, compiled
// once for every reader test that uses them.

#include "sample_records.hpp"
#include "velkora_scene_descriptor/serde/compiled_forms.hpp"

namespace velkora_scene_descriptor::serde {
VSD_COMPILE_FORMS(sample::Range)
VSD_COMPILE_FORMS(sample::Keyframe)
VSD_COMPILE_FORMS(sample::Options)
VSD_COMPILE_FORMS(sample::Single)
VSD_COMPILE_FORMS(sample::ShapeFit)
VSD_COMPILE_FORMS(sample::SolverType)
VSD_COMPILE_FORMS(sample::Lonely)
VSD_COMPILE_FORMS(sample::Color)
VSD_COMPILE_FORMS(sample::StiffnessDamping)
VSD_COMPILE_FORMS(sample::Model)
VSD_COMPILE_FORMS(sample::Node)
}  // namespace velkora_scene_descriptor::serde
