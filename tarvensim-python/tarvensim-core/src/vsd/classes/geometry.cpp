// The Python classes of geometries, inertia and simulation options, compiled once here.

#include "vsd/class_machinery.hpp"
#include "vsd/integrator_method.hpp"

namespace tarvensim_python::vsd {

using namespace velkora_scene_descriptor;

VSD_GEOMETRY_CLASSES(VSD_RECORD_CLASS, VSD_ENUM_CLASS)

}  // namespace tarvensim_python::vsd
