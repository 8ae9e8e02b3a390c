#pragma once

// The classes of tarvensim.vsd by group: each group file of src/vsd/classes/ compiles
// its group once; every other file only declares them (so that converting a World
// never compiles the conversions of every record it holds again).

#define VSD_ACTUATORS_CLASSES(RECORD, ENUM) \
  RECORD(actuator::Actuator) \
  ENUM(actuator::ActuatorTarget) \
  ENUM(actuator::DynType) \
  ENUM(actuator::GainType) \
  ENUM(actuator::BiasType) \
  ENUM(actuator::DampingType) \
  RECORD(actuator::GeneralParam) \
  RECORD(actuator::PositionParam) \
  ENUM(actuator::ActuatorType)

#define VSD_ASSETS_CLASSES(RECORD, ENUM) \
  RECORD(assets::AssetSpecs) \
  ENUM(hfield::HFieldSourceType) \
  RECORD(hfield::HFieldSource) \
  RECORD(gaussian_splat::GaussianCloudSource) \
  RECORD(gaussian_splat::GaussianCloudSpec) \
  RECORD(gaussian_splat::GaussianSplat)

#define VSD_CONSTRAINTS_CLASSES(RECORD, ENUM) \
  ENUM(constraint::ConnectConstraintType) \
  RECORD(constraint::EqualityConnect) \
  RECORD(constraint::EqualityConstraintSet) \
  RECORD(constraint::EqualityJoint) \
  ENUM(constraint::WeldConstraintType) \
  RECORD(constraint::EqualityWeld) \
  ENUM(force::ConstraintForceModel) \
  RECORD(force::Impedance) \
  RECORD(force::StiffnessDamping) \
  RECORD(force::FrequencyDampingRatio) \
  RECORD(force::ImpedanceDamping) \
  RECORD(force::ImpedanceSpring) \
  ENUM(force::SpringDampCoeff) \
  RECORD(force::SpringDamper)

#define VSD_GEOMETRY_CLASSES(RECORD, ENUM) \
  ENUM(multibody::geom::ShapeType) \
  RECORD(multibody::geom::CollisionMask) \
  RECORD(multibody::geom::GeomVisualAttrs) \
  RECORD(multibody::geom::PhysicsMaterial) \
  RECORD(multibody::geom::Geometry) \
  RECORD(physics::Inertia) \
  RECORD(physics::Range) \
  ENUM(physics::SolverType) \
  ENUM(physics::ForceOverride) \
  RECORD(physics::SimulateOption) \
  ENUM(IntegratorMethod)

#define VSD_MATERIALS_CLASSES(RECORD, ENUM) \
  ENUM(visuals::MaterialRole) \
  RECORD(visuals::Layer) \
  ENUM(visuals::TexcoordOrigin) \
  ENUM(visuals::AlphaMode) \
  RECORD(visuals::Material) \
  ENUM(visuals::Mark) \
  RECORD(visuals::BuildinAttr) \
  RECORD(visuals::DynamicTextureDesc) \
  ENUM(visuals::TextureSource) \
  ENUM(visuals::TextureType) \
  ENUM(visuals::ColorSpace) \
  ENUM(visuals::SkyboxLayout) \
  RECORD(visuals::Texture)

#define VSD_MESHES_CLASSES(RECORD, ENUM) \
  RECORD(mesh::MeshData) \
  RECORD(mesh::MeshTransform) \
  ENUM(mesh::MeshSource) \
  ENUM(mesh::MeshCollisionCookPolicy) \
  RECORD(mesh::MeshAsset) \
  ENUM(coacd::CoACDPreprocessMode) \
  ENUM(coacd::CoACDApxMode) \
  RECORD(coacd::CoACDConfig)

#define VSD_MULTIBODY_CLASSES(RECORD, ENUM) \
  RECORD(multibody::body::Body) \
  RECORD(multibody::hierarchy::Hierarchy) \
  ENUM(multibody::joint::JointType) \
  RECORD(multibody::joint::Joint) \
  RECORD(multibody::joint::FreeJoint) \
  RECORD(multibody::link::Link) \
  ENUM(multibody::site::SiteShape) \
  RECORD(multibody::site::Site)

#define VSD_SENSORS_CLASSES(RECORD, ENUM) \
  RECORD(sensor::SensorSet) \
  ENUM(sensor::ContactMatch) \
  ENUM(sensor::ContactSensorReduce) \
  RECORD(sensor::ContactSensorReport) \
  RECORD(sensor::ContactSensor) \
  ENUM(sensor::ObjectType) \
  ENUM(sensor::FrameSensorRef) \
  ENUM(sensor::FrameSensorType) \
  RECORD(sensor::FrameSensor) \
  ENUM(sensor::LidarPattern) \
  ENUM(sensor::LidarExclude) \
  RECORD(sensor::LidarReturns) \
  RECORD(sensor::LidarSensor) \
  ENUM(sensor::JointSensorType) \
  RECORD(sensor::JointSensor) \
  ENUM(sensor::SubtreeSensorType) \
  RECORD(sensor::SubtreeSensor) \
  RECORD(sensor::TouchSensor)

#define VSD_VISUALS_CLASSES(RECORD, ENUM) \
  ENUM(visuals::PositionTrack) \
  ENUM(visuals::RotationTrack) \
  RECORD(visuals::Camera) \
  RECORD(visuals::FreeCamera) \
  ENUM(visuals::TrackMode) \
  ENUM(visuals::LightType) \
  RECORD(visuals::Light) \
  RECORD(visuals::DirectionalLightDesc) \
  RECORD(visuals::SpotLightDesc) \
  RECORD(visuals::PointLightDesc) \
  RECORD(visuals::RectLightDesc) \
  RECORD(visuals::Visual) \
  RECORD(visuals::AmbientLight) \
  RECORD(visuals::HeadLight) \
  RECORD(visuals::SsgiSettings) \
  ENUM(visuals::ToneMappingMethod) \
  RECORD(visuals::ToneMapping) \
  RECORD(visuals::Probe) \
  RECORD(visuals::LidarPointCloudVisual) \
  RECORD(visuals::SensorVisual)

#define VSD_WORLD_CLASSES(RECORD, ENUM) \
  RECORD(World) \
  RECORD(keyframe::Keyframe) \
  ENUM(others::ShapeFit) \
  RECORD(others::CompileOptions) \
  RECORD(others::SceneStatistic) \
  RECORD(collision::CollisionIgnores) \
  RECORD(tendon::JointTendonNode) \
  ENUM(tendon::SpringLengthType) \
  RECORD(tendon::JointTendon) \
  RECORD(tendon::TendonSet)

#define VSD_ALL_CLASSES(RECORD, ENUM) \
  VSD_ACTUATORS_CLASSES(RECORD, ENUM) \
  VSD_ASSETS_CLASSES(RECORD, ENUM) \
  VSD_CONSTRAINTS_CLASSES(RECORD, ENUM) \
  VSD_GEOMETRY_CLASSES(RECORD, ENUM) \
  VSD_MATERIALS_CLASSES(RECORD, ENUM) \
  VSD_MESHES_CLASSES(RECORD, ENUM) \
  VSD_MULTIBODY_CLASSES(RECORD, ENUM) \
  VSD_SENSORS_CLASSES(RECORD, ENUM) \
  VSD_VISUALS_CLASSES(RECORD, ENUM) \
  VSD_WORLD_CLASSES(RECORD, ENUM)
