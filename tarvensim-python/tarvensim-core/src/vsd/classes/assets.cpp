// The Python classes of asset tables, height fields and Gaussian splats, compiled once here.

#include "vsd/class_machinery.hpp"
#include "vsd/integrator_method.hpp"

namespace tarvensim_python::vsd {

using namespace velkora_scene_descriptor;

VSD_ASSETS_CLASSES(VSD_RECORD_CLASS, VSD_ENUM_CLASS)

}  // namespace tarvensim_python::vsd
