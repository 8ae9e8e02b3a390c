// The Python classes of actuators, compiled once here.

#include "vsd/class_machinery.hpp"
#include "vsd/integrator_method.hpp"

namespace tarvensim_python::vsd {

using namespace velkora_scene_descriptor;

VSD_RECORD_CLASS(actuator::Actuator)
VSD_ENUM_CLASS(actuator::ActuatorTarget)
VSD_ENUM_CLASS(actuator::DynType)
VSD_ENUM_CLASS(actuator::GainType)
VSD_ENUM_CLASS(actuator::BiasType)
VSD_ENUM_CLASS(actuator::DampingType)
VSD_RECORD_CLASS(actuator::GeneralParam)
VSD_RECORD_CLASS(actuator::PositionParam)
VSD_ENUM_CLASS(actuator::ActuatorType)

}  // namespace tarvensim_python::vsd
