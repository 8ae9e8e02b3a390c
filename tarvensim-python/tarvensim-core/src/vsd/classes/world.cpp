// The Python classes of the world, its tendons, options and statistics, compiled once here.

#include "vsd/class_machinery.hpp"
#include "vsd/integrator_method.hpp"

namespace tarvensim_python::vsd {

using namespace velkora_scene_descriptor;

VSD_RECORD_CLASS(World)
VSD_RECORD_CLASS(keyframe::Keyframe)
VSD_ENUM_CLASS(others::ShapeFit)
VSD_RECORD_CLASS(others::CompileOptions)
VSD_RECORD_CLASS(others::SceneStatistic)
VSD_RECORD_CLASS(collision::CollisionIgnores)
VSD_RECORD_CLASS(tendon::JointTendonNode)
VSD_ENUM_CLASS(tendon::SpringLengthType)
VSD_RECORD_CLASS(tendon::JointTendon)
VSD_RECORD_CLASS(tendon::TendonSet)

}  // namespace tarvensim_python::vsd
