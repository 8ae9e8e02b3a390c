// The Python classes of meshes and convex decomposition settings, compiled once here.

#include "vsd/class_machinery.hpp"
#include "vsd/integrator_method.hpp"

namespace tarvensim_python::vsd {

using namespace velkora_scene_descriptor;

VSD_RECORD_CLASS(mesh::MeshData)
VSD_RECORD_CLASS(mesh::MeshTransform)
VSD_ENUM_CLASS(mesh::MeshSource)
VSD_ENUM_CLASS(mesh::MeshCollisionCookPolicy)
VSD_RECORD_CLASS(mesh::MeshAsset)
VSD_ENUM_CLASS(coacd::CoACDPreprocessMode)
VSD_ENUM_CLASS(coacd::CoACDApxMode)
VSD_RECORD_CLASS(coacd::CoACDConfig)

}  // namespace tarvensim_python::vsd
