#pragma once

// Every record type with a draft class (listed or not), for code that visits them all.

#include <type_traits>

#include "velkora_scene_descriptor/world.hpp"

namespace tarvensim_python::vsd {

template <class Visit>
void for_each_record_type(Visit&& visit) {
  using namespace velkora_scene_descriptor;
  auto each = [&]<class... T>() { (visit(std::type_identity<T>{}), ...); };
  each.template operator()<
      World, keyframe::Keyframe, others::CompileOptions, others::SceneStatistic, collision::CollisionIgnores,
      tendon::JointTendonNode, tendon::JointTendon, tendon::TendonSet, assets::AssetSpecs, hfield::HFieldSource,
      gaussian_splat::GaussianCloudSource, gaussian_splat::GaussianCloudSpec, gaussian_splat::GaussianSplat,
      mesh::MeshData, mesh::MeshTransform, mesh::MeshAsset, coacd::CoACDConfig, multibody::body::Body,
      multibody::hierarchy::Hierarchy, multibody::joint::Joint, multibody::joint::FreeJoint, multibody::link::Link,
      multibody::site::Site, multibody::geom::CollisionMask, multibody::geom::GeomVisualAttrs,
      multibody::geom::PhysicsMaterial, multibody::geom::Geometry, physics::Inertia, physics::Range,
      physics::SimulateOption, actuator::Actuator, actuator::GeneralParam, actuator::PositionParam,
      constraint::EqualityConnect, constraint::EqualityConstraintSet, constraint::EqualityJoint,
      constraint::EqualityWeld, force::Impedance, force::StiffnessDamping, force::FrequencyDampingRatio,
      force::ImpedanceDamping, force::ImpedanceSpring, force::SpringDamper, sensor::SensorSet,
      sensor::ContactSensorReport, sensor::ContactSensor, sensor::FrameSensor, sensor::LidarReturns,
      sensor::LidarSensor, sensor::JointSensor, sensor::SubtreeSensor, sensor::TouchSensor, visuals::Layer,
      visuals::Material, visuals::BuildinAttr, visuals::DynamicTextureDesc, visuals::Texture, visuals::Camera,
      visuals::FreeCamera, visuals::Light, visuals::DirectionalLightDesc, visuals::SpotLightDesc,
      visuals::PointLightDesc, visuals::RectLightDesc, visuals::Visual, visuals::AmbientLight, visuals::HeadLight,
      visuals::SsgiSettings, visuals::ToneMapping, visuals::Probe, visuals::LidarPointCloudVisual,
      visuals::SensorVisual>();
}

}  // namespace tarvensim_python::vsd
