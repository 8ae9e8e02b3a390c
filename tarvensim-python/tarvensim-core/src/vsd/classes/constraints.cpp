// The Python classes of equality constraints and force models, compiled once here.

#include "vsd/class_machinery.hpp"
#include "vsd/integrator_method.hpp"

namespace tarvensim_python::vsd {

using namespace velkora_scene_descriptor;

VSD_ENUM_CLASS(constraint::ConnectConstraintType)
VSD_RECORD_CLASS(constraint::EqualityConnect)
VSD_RECORD_CLASS(constraint::EqualityConstraintSet)
VSD_RECORD_CLASS(constraint::EqualityJoint)
VSD_ENUM_CLASS(constraint::WeldConstraintType)
VSD_RECORD_CLASS(constraint::EqualityWeld)
VSD_ENUM_CLASS(force::ConstraintForceModel)
VSD_RECORD_CLASS(force::Impedance)
VSD_RECORD_CLASS(force::StiffnessDamping)
VSD_RECORD_CLASS(force::FrequencyDampingRatio)
VSD_RECORD_CLASS(force::ImpedanceDamping)
VSD_RECORD_CLASS(force::ImpedanceSpring)
VSD_ENUM_CLASS(force::SpringDampCoeff)
VSD_RECORD_CLASS(force::SpringDamper)

}  // namespace tarvensim_python::vsd
