// The Python classes of sensors, compiled once here.

#include "vsd/class_machinery.hpp"
#include "vsd/integrator_method.hpp"

namespace tarvensim_python::vsd {

using namespace velkora_scene_descriptor;

VSD_RECORD_CLASS(sensor::SensorSet)
VSD_ENUM_CLASS(sensor::ContactMatch)
VSD_ENUM_CLASS(sensor::ContactSensorReduce)
VSD_RECORD_CLASS(sensor::ContactSensorReport)
VSD_RECORD_CLASS(sensor::ContactSensor)
VSD_ENUM_CLASS(sensor::ObjectType)
VSD_ENUM_CLASS(sensor::FrameSensorRef)
VSD_ENUM_CLASS(sensor::FrameSensorType)
VSD_RECORD_CLASS(sensor::FrameSensor)
VSD_ENUM_CLASS(sensor::LidarPattern)
VSD_ENUM_CLASS(sensor::LidarExclude)
VSD_RECORD_CLASS(sensor::LidarReturns)
VSD_RECORD_CLASS(sensor::LidarSensor)
VSD_ENUM_CLASS(sensor::JointSensorType)
VSD_RECORD_CLASS(sensor::JointSensor)
VSD_ENUM_CLASS(sensor::SubtreeSensorType)
VSD_RECORD_CLASS(sensor::SubtreeSensor)
VSD_RECORD_CLASS(sensor::TouchSensor)

}  // namespace tarvensim_python::vsd
