// The Python classes of asset tables, height fields and Gaussian splats, compiled once here.

#include "vsd/class_machinery.hpp"
#include "vsd/integrator_method.hpp"

namespace tarvensim_python::vsd {

using namespace velkora_scene_descriptor;

VSD_RECORD_CLASS(assets::AssetSpecs)
VSD_ENUM_CLASS(hfield::HFieldSourceType)
VSD_RECORD_CLASS(hfield::HFieldSource)
VSD_RECORD_CLASS(gaussian_splat::GaussianCloudSource)
VSD_RECORD_CLASS(gaussian_splat::GaussianCloudSpec)
VSD_RECORD_CLASS(gaussian_splat::GaussianSplat)

}  // namespace tarvensim_python::vsd
