#include "vsd/register.hpp"

#include "velkora_scene_descriptor/world.hpp"
#include "vsd/draft_objects.hpp"
#include "vsd/integrator_method.hpp"

namespace tarvensim_python::vsd {

using namespace velkora_scene_descriptor;

void register_classes(pybind11::module_& vsd) {
  set_vsd_module(vsd);
  // Each class object is made here and added to the module, in this order.
  class_object<World>();
  class_object<multibody::body::Body>();
  class_object<multibody::geom::Geometry>();
  class_object<multibody::hierarchy::Hierarchy>();
  class_object<multibody::joint::Joint>();
  class_object<multibody::link::Link>();
  class_object<multibody::site::Site>();
  class_object<assets::AssetSpecs>();
  class_object<gaussian_splat::GaussianCloudSpec>();
  class_object<gaussian_splat::GaussianSplat>();
  class_object<actuator::Actuator>();
  class_object<constraint::EqualityConstraintSet>();
  class_object<constraint::EqualityConnect>();
  class_object<constraint::EqualityWeld>();
  class_object<constraint::EqualityJoint>();
  class_object<force::FrequencyDampingRatio>();
  class_object<force::Impedance>();
  class_object<force::StiffnessDamping>();
  class_object<force::ImpedanceSpring>();
  class_object<force::SpringDamper>();
  class_object<physics::Range>();
  class_object<physics::Inertia>();
  class_object<physics::SimulateOption>();
  class_object<coacd::CoACDConfig>();
  class_object<IntegratorMethod>();
  class_object<physics::SolverType>();
  class_object<multibody::joint::JointType>();
  class_object<multibody::geom::ShapeType>();
  class_object<multibody::site::SiteShape>();
  class_object<visuals::TexcoordOrigin>();
  class_object<visuals::TextureType>();
  class_object<visuals::ColorSpace>();
  class_object<visuals::Mark>();
  class_object<visuals::MaterialRole>();
  class_object<others::ShapeFit>();
  class_object<visuals::SkyboxLayout>();
  class_object<multibody::joint::FreeJoint>();
  class_object<multibody::geom::CollisionMask>();
  class_object<multibody::geom::GeomVisualAttrs>();
  class_object<multibody::geom::PhysicsMaterial>();
  class_object<visuals::Layer>();
  class_object<visuals::DirectionalLightDesc>();
  class_object<visuals::SpotLightDesc>();
  class_object<visuals::PointLightDesc>();
  class_object<visuals::RectLightDesc>();
  class_object<visuals::BuildinAttr>();
  class_object<visuals::Material>();
  class_object<visuals::Texture>();
  class_object<visuals::PositionTrack>();
  class_object<visuals::RotationTrack>();
  class_object<visuals::Light>();
  class_object<visuals::Camera>();
  class_object<visuals::Visual>();
  class_object<visuals::SensorVisual>();
  class_object<visuals::LidarPointCloudVisual>();
  class_object<visuals::AmbientLight>();
  class_object<visuals::HeadLight>();
  class_object<visuals::FreeCamera>();
  class_object<visuals::Probe>();
  class_object<visuals::ToneMapping>();
  class_object<visuals::ToneMappingMethod>();
  class_object<actuator::PositionParam>();
  class_object<actuator::GeneralParam>();
  class_object<actuator::DampingType>();
  class_object<actuator::DynType>();
  class_object<actuator::GainType>();
  class_object<actuator::BiasType>();
  class_object<tendon::JointTendon>();
  class_object<tendon::JointTendonNode>();
  class_object<sensor::SensorSet>();
  class_object<sensor::SubtreeSensor>();
  class_object<sensor::FrameSensor>();
  class_object<sensor::JointSensor>();
  class_object<sensor::TouchSensor>();
  class_object<sensor::ContactSensor>();
  class_object<sensor::LidarSensor>();
  class_object<sensor::LidarReturns>();
  class_object<sensor::LidarPattern>();
  class_object<sensor::ContactSensorReport>();
  class_object<sensor::ContactSensorReduce>();
  class_object<sensor::LidarExclude>();
  class_object<sensor::SubtreeSensorType>();
  class_object<sensor::JointSensorType>();
  class_object<sensor::FrameSensorType>();
  class_object<collision::CollisionIgnores>();
  class_object<others::SceneStatistic>();
  class_object<others::CompileOptions>();
  class_object<keyframe::Keyframe>();
  class_object<force::ConstraintForceModel>();
  class_object<force::SpringDampCoeff>();
  class_object<visuals::AlphaMode>();
  class_object<visuals::LightType>();
  class_object<visuals::TrackMode>();
  class_object<visuals::TextureSource>();
  class_object<visuals::DynamicTextureDesc>();
  class_object<actuator::ActuatorType>();
  class_object<actuator::ActuatorTarget>();
  class_object<tendon::SpringLengthType>();
  class_object<sensor::ObjectType>();
  class_object<sensor::FrameSensorRef>();
  class_object<sensor::ContactMatch>();
  class_object<physics::ForceOverride>();
  class_object<coacd::CoACDPreprocessMode>();
  class_object<coacd::CoACDApxMode>();
  class_object<hfield::HFieldSourceType>();
  class_object<gaussian_splat::GaussianCloudSource>();
  class_object<constraint::ConnectConstraintType>();
  class_object<constraint::WeldConstraintType>();
  class_object<mesh::MeshCollisionCookPolicy>();
  class_object<mesh::MeshAsset>();
  class_object<mesh::MeshSource>();
  class_object<mesh::MeshData>();
  class_object<mesh::MeshTransform>();
  class_object<hfield::HFieldSource>();
  set_vsd_module(pybind11::handle());
}

}  // namespace tarvensim_python::vsd
