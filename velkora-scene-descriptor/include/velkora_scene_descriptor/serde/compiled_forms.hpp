#pragma once

// Compiling the document forms of declared types: the JSON reader, the MessagePack
// reader and the debug text of each declared record and enumeration are compiled once,
// in the library that declares the type, from its one declaration.
//
// Every other file only declares them (`read_declared` in read_dispatch.hpp,
// `append_declared` in debug_text.hpp) and calls the compiled code. A record's reader
// is its field table (field_table.hpp) walked by code compiled once; the readers of
// the records and enumerations it holds are calls as well. Include this header only
// where forms are compiled:
//
//   namespace velkora_scene_descriptor::serde {
//   VSD_COMPILE_FORMS(my_lib::MyRecord)
//   }
//
// The forms of the scene descriptor's own types are listed below, in the groups that
// the library's src/compiled_forms/ compiles one file each (each group small enough to
// compile in well under a minute and 1.5 GB). Here they are declared compiled
// elsewhere, so that a file compiling other types never compiles them again. A
// declared type missing from every list fails to link, naming its `read_declared`.

#include <string>
#include <type_traits>

#include "velkora_scene_descriptor/coacd.hpp"
#include "velkora_scene_descriptor/gaussian_splat.hpp"
#include "velkora_scene_descriptor/hfield.hpp"
#include "velkora_scene_descriptor/mesh.hpp"
#include "velkora_scene_descriptor/mesh/binary_mesh_msgpack.hpp"
#include "velkora_scene_descriptor/serde/debug_text.hpp"
#include "velkora_scene_descriptor/serde/declare.hpp"
#include "velkora_scene_descriptor/serde/json.hpp"
#include "velkora_scene_descriptor/serde/msgpack.hpp"
#include "velkora_scene_descriptor/serde/read_dispatch.hpp"
#include "velkora_scene_descriptor/world.hpp"

namespace velkora_scene_descriptor::serde {

template <Declared T, class Reader>
ReadResult<T> read_declared(Reader& rd) {
  if constexpr (DeclaredRecord<T>) {
    return read_kind(rd, RecordKind<T>{});
  } else if constexpr (DeclaredNewtype<T>) {
    return wrap_newtype<T>(read_value<typename decltype(declaration_of<T>())::value_type>(rd));
  } else if constexpr (DeclaredUnitEnum<T>) {
    return read_kind(rd, UnitEnumKind<T>{});
  } else {
    return read_kind(rd, VariantEnumKind<T>{});
  }
}

namespace debug_detail {

/// The debug text of a link tree, as the record rendering would give it, written with an
/// explicit stack so that a chain of any depth needs no more of the thread's stack than
/// one link (link_debug_text.cpp).
void append_link_tree(std::string& out, const multibody::link::Link& root);

}  // namespace debug_detail

template <Declared T>
void append_declared(std::string& out, const T& value) {
  using namespace debug_detail;
  static constexpr auto decl = declaration_of<T>();
  if constexpr (std::is_same_v<T, multibody::link::Link>) {
    append_link_tree(out, value);
  } else if constexpr (DeclaredRecord<T>) {
    append_field_table(out, decl.name, &value, debug_fields<RecordFields<T>>);
  } else if constexpr (DeclaredNewtype<T>) {
    out += decl.name;
    out += '(';
    append_debug(out, value.*(decl.member));
    out += ')';
  } else if constexpr (DeclaredUnitEnum<T>) {
    out += decl.declared_names[static_cast<std::size_t>(value)];
  } else {
    append_variant_enum(out, value);
  }
}

}  // namespace velkora_scene_descriptor::serde

/// Compiles T's JSON reader, MessagePack reader and debug text (inside namespace
/// velkora_scene_descriptor::serde).
#define VSD_COMPILE_FORMS(T)                                              \
  template ReadResult<T> read_declared<T, JsonReader>(JsonReader&);       \
  template ReadResult<T> read_declared<T, MsgpackReader>(MsgpackReader&); \
  template void append_declared<T>(std::string&, const T&);

/// Declares T's forms compiled in another file (inside namespace
/// velkora_scene_descriptor::serde).
#define VSD_FORMS_COMPILED_ELSEWHERE(T)                                          \
  extern template ReadResult<T> read_declared<T, JsonReader>(JsonReader&);       \
  extern template ReadResult<T> read_declared<T, MsgpackReader>(MsgpackReader&); \
  extern template void append_declared<T>(std::string&, const T&);

// ---- the scene descriptor's declared types, by compiled group ------------------------

#define VSD_WORLD_TYPES(X)       \
  X(World)                       \
  X(keyframe::Keyframe)          \
  X(extension::PluginInstance)   \
  X(extension::Plugin)           \
  X(extension::Extension)        \
  X(others::ShapeFit)            \
  X(others::CompileOptions)      \
  X(others::SceneStatistic)      \
  X(collision::CollisionIgnores) \
  X(tendon::JointTendonNode)     \
  X(tendon::SpringLengthType)    \
  X(tendon::JointTendon)         \
  X(tendon::TendonSet)

#define VSD_ASSET_TYPES(X)               \
  X(assets::AssetSpecs)                  \
  X(hfield::HFieldSourceType)            \
  X(hfield::HFieldSource)                \
  X(gaussian_splat::GaussianCloudSource) \
  X(gaussian_splat::GaussianCloudSpec)   \
  X(gaussian_splat::GaussianSplat)

#define VSD_MESH_TYPES(X)          \
  X(mesh::MeshData)                \
  X(mesh::MeshTransform)           \
  X(mesh::MeshSource)              \
  X(mesh::MeshCollisionCookPolicy) \
  X(mesh::MeshAsset)               \
  X(coacd::CoACDPreprocessMode)    \
  X(coacd::CoACDApxMode)           \
  X(coacd::CoACDConfig)

#define VSD_MULTIBODY_TYPES(X)       \
  X(multibody::body::Body)           \
  X(multibody::hierarchy::Hierarchy) \
  X(multibody::joint::JointType)     \
  X(multibody::joint::Joint)         \
  X(multibody::joint::FreeJoint)     \
  X(multibody::link::Link)           \
  X(multibody::site::SiteShape)      \
  X(multibody::site::Site)

#define VSD_GEOMETRY_TYPES(X)         \
  X(multibody::geom::ShapeType)       \
  X(multibody::geom::CollisionMask)   \
  X(multibody::geom::GeomVisualAttrs) \
  X(multibody::geom::PhysicsMaterial) \
  X(multibody::geom::Geometry)        \
  X(physics::Inertia)                 \
  X(physics::Range)                   \
  X(physics::SolverType)              \
  X(physics::ForceOverride)           \
  X(physics::SimulateOption)

#define VSD_ACTUATOR_TYPES(X) \
  X(actuator::Actuator)       \
  X(actuator::ActuatorTarget) \
  X(actuator::DynType)        \
  X(actuator::GainType)       \
  X(actuator::BiasType)       \
  X(actuator::DampingType)    \
  X(actuator::GeneralParam)   \
  X(actuator::PositionParam)  \
  X(actuator::ActuatorType)

#define VSD_CONSTRAINT_TYPES(X)        \
  X(constraint::ConnectConstraintType) \
  X(constraint::EqualityConnect)       \
  X(constraint::EqualityConstraintSet) \
  X(constraint::EqualityJoint)         \
  X(constraint::WeldConstraintType)    \
  X(constraint::EqualityWeld)          \
  X(force::ConstraintForceModel)       \
  X(force::Impedance)                  \
  X(force::StiffnessDamping)           \
  X(force::FrequencyDampingRatio)      \
  X(force::ImpedanceDamping)           \
  X(force::ImpedanceSpring)            \
  X(force::SpringDampCoeff)            \
  X(force::SpringDamper)

#define VSD_SENSOR_TYPES(X)      \
  X(sensor::SensorSet)           \
  X(sensor::ContactMatch)        \
  X(sensor::ContactSensorReduce) \
  X(sensor::ContactSensorReport) \
  X(sensor::ContactSensor)       \
  X(sensor::ObjectType)          \
  X(sensor::FrameSensorRef)      \
  X(sensor::FrameSensorType)     \
  X(sensor::FrameSensor)         \
  X(sensor::LidarPattern)        \
  X(sensor::LidarExclude)        \
  X(sensor::LidarReturns)        \
  X(sensor::LidarSensor)         \
  X(sensor::JointSensorType)     \
  X(sensor::JointSensor)         \
  X(sensor::SubtreeSensorType)   \
  X(sensor::SubtreeSensor)       \
  X(sensor::TouchSensor)

#define VSD_MATERIAL_TYPES(X)    \
  X(visuals::Color)              \
  X(visuals::MaterialRole)       \
  X(visuals::Layer)              \
  X(visuals::TexcoordOrigin)     \
  X(visuals::AlphaMode)          \
  X(visuals::Material)           \
  X(visuals::Mark)               \
  X(visuals::BuildinAttr)        \
  X(visuals::DynamicTextureDesc) \
  X(visuals::TextureSource)      \
  X(visuals::TextureType)        \
  X(visuals::ColorSpace)         \
  X(visuals::SkyboxLayout)       \
  X(visuals::Texture)

#define VSD_VISUAL_TYPES(X)         \
  X(visuals::PositionTrack)         \
  X(visuals::RotationTrack)         \
  X(visuals::Camera)                \
  X(visuals::FreeCamera)            \
  X(visuals::TrackMode)             \
  X(visuals::LightType)             \
  X(visuals::Light)                 \
  X(visuals::DirectionalLightDesc)  \
  X(visuals::SpotLightDesc)         \
  X(visuals::PointLightDesc)        \
  X(visuals::RectLightDesc)         \
  X(visuals::Visual)                \
  X(visuals::AmbientLight)          \
  X(visuals::HeadLight)             \
  X(visuals::SsgiSettings)          \
  X(visuals::ToneMappingMethod)     \
  X(visuals::ToneMapping)           \
  X(visuals::Probe)                 \
  X(visuals::LidarPointCloudVisual) \
  X(visuals::SensorVisual)

namespace velkora_scene_descriptor::serde {
VSD_WORLD_TYPES(VSD_FORMS_COMPILED_ELSEWHERE)
VSD_ASSET_TYPES(VSD_FORMS_COMPILED_ELSEWHERE)
VSD_MESH_TYPES(VSD_FORMS_COMPILED_ELSEWHERE)
VSD_MULTIBODY_TYPES(VSD_FORMS_COMPILED_ELSEWHERE)
VSD_GEOMETRY_TYPES(VSD_FORMS_COMPILED_ELSEWHERE)
VSD_ACTUATOR_TYPES(VSD_FORMS_COMPILED_ELSEWHERE)
VSD_CONSTRAINT_TYPES(VSD_FORMS_COMPILED_ELSEWHERE)
VSD_SENSOR_TYPES(VSD_FORMS_COMPILED_ELSEWHERE)
VSD_MATERIAL_TYPES(VSD_FORMS_COMPILED_ELSEWHERE)
VSD_VISUAL_TYPES(VSD_FORMS_COMPILED_ELSEWHERE)
}  // namespace velkora_scene_descriptor::serde
