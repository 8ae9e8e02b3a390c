// The Python classes of cameras, lights and render settings, compiled once here.

#include "vsd/class_machinery.hpp"
#include "vsd/integrator_method.hpp"

namespace tarvensim_python::vsd {

using namespace velkora_scene_descriptor;

VSD_ENUM_CLASS(visuals::PositionTrack)
VSD_ENUM_CLASS(visuals::RotationTrack)
VSD_RECORD_CLASS(visuals::Camera)
VSD_RECORD_CLASS(visuals::FreeCamera)
VSD_ENUM_CLASS(visuals::TrackMode)
VSD_ENUM_CLASS(visuals::LightType)
VSD_RECORD_CLASS(visuals::Light)
VSD_RECORD_CLASS(visuals::DirectionalLightDesc)
VSD_RECORD_CLASS(visuals::SpotLightDesc)
VSD_RECORD_CLASS(visuals::PointLightDesc)
VSD_RECORD_CLASS(visuals::RectLightDesc)
VSD_RECORD_CLASS(visuals::Visual)
VSD_RECORD_CLASS(visuals::AmbientLight)
VSD_RECORD_CLASS(visuals::HeadLight)
VSD_RECORD_CLASS(visuals::SsgiSettings)
VSD_ENUM_CLASS(visuals::ToneMappingMethod)
VSD_RECORD_CLASS(visuals::ToneMapping)
VSD_RECORD_CLASS(visuals::Probe)
VSD_RECORD_CLASS(visuals::LidarPointCloudVisual)
VSD_RECORD_CLASS(visuals::SensorVisual)

}  // namespace tarvensim_python::vsd
