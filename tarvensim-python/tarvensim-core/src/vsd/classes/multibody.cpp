// The Python classes of the kinematic tree, compiled once here.

#include "vsd/class_machinery.hpp"
#include "vsd/integrator_method.hpp"

namespace tarvensim_python::vsd {

using namespace velkora_scene_descriptor;

VSD_RECORD_CLASS(multibody::body::Body)
VSD_RECORD_CLASS(multibody::hierarchy::Hierarchy)
VSD_ENUM_CLASS(multibody::joint::JointType)
VSD_RECORD_CLASS(multibody::joint::Joint)
VSD_RECORD_CLASS(multibody::joint::FreeJoint)
VSD_RECORD_CLASS(multibody::link::Link)
VSD_ENUM_CLASS(multibody::site::SiteShape)
VSD_RECORD_CLASS(multibody::site::Site)

}  // namespace tarvensim_python::vsd
