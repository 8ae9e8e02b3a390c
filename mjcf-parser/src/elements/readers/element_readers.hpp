/*
 * Holds the lists of element records, split into four groups, and two macros that can be applied
 * to each entry. Including the header declares all the listed readers as instantiated elsewhere;
 * each source file of the folder then applies `MJCF_COMPILE_READER` to one list and so provides
 * the definitions for that group. The explicit declaration has to come before the definition,
 * which the include at the top of those files ensures.
 */
#pragma once

// The readers of the element records, compiled once each: `read_element<R>` of every
// record is instantiated in one of the files of this folder, and declared compiled
// elsewhere for all the others, so that reading a record instantiates the reader for
// its own keys only and calls the readers of the records it holds. A record missing
// from these lists fails to link, naming its `read_element`.

#include "mjcf_parser/de_wrap/reader.hpp"
#include "mjcf_parser/elements/actuator.hpp"
#include "mjcf_parser/elements/asset.hpp"
#include "mjcf_parser/elements/body.hpp"
#include "mjcf_parser/elements/camera.hpp"
#include "mjcf_parser/elements/compiler.hpp"
#include "mjcf_parser/elements/default_class.hpp"
#include "mjcf_parser/elements/equality.hpp"
#include "mjcf_parser/elements/geom.hpp"
#include "mjcf_parser/elements/joint.hpp"
#include "mjcf_parser/elements/light.hpp"
#include "mjcf_parser/elements/mujoco.hpp"
#include "mjcf_parser/elements/option.hpp"
#include "mjcf_parser/elements/sections.hpp"
#include "mjcf_parser/elements/sensor.hpp"
#include "mjcf_parser/elements/site.hpp"
#include "mjcf_parser/elements/tendon.hpp"
#include "mjcf_parser/elements/visual.hpp"

// Takes the name of a one-argument macro and expands it once per record. Every line but the last
// needs its trailing backslash. A record belongs in exactly one of the four lists, since a program
// may hold only one explicit instantiation definition of each reader.
#define MJCF_BODY_ELEMENTS(X) \
  X(model::Inertia)           \
  X(model::FreeJoint)         \
  X(model::Body)              \
  X(model::WorldBody)         \
  X(model::Frame)             \
  X(model::Replicate)         \
  X(model::GaussianSplat)     \
  X(model::Attach)            \
  X(model::Geom)              \
  X(model::Joint)             \
  X(model::Site)              \
  X(model::Camera)            \
  X(model::Light)

// `model::tendon::Joint` is a different type from the `model::Joint` in the body list, so both
// need an entry.
#define MJCF_DYNAMICS_ELEMENTS(X) \
  X(model::General)               \
  X(model::Motor)                 \
  X(model::Position)              \
  X(model::Velocity)              \
  X(model::Adhesion)              \
  X(model::Actuator)              \
  X(model::Equality)              \
  X(model::EqualityConnect)       \
  X(model::EqualityWeld)          \
  X(model::EqualityJoint)         \
  X(model::EqualitySet)           \
  X(model::TendonAttrs)           \
  X(model::tendon::Joint)         \
  X(model::Fixed)                 \
  X(model::Tendon)                \
  X(model::SensorSite)            \
  X(model::SensorJoint)           \
  X(model::SensorTendon)          \
  X(model::SensorActuator)        \
  X(model::SensorBody)            \
  X(model::SensorFrame)           \
  X(model::SensorGeom)            \
  X(model::SensorContact)         \
  X(model::SensorLidar)           \
  X(model::SensorSet)

// Names are written relative to `mjcf_parser`, which works because the lists are expanded in a
// namespace nested inside it.
#define MJCF_MODEL_ELEMENTS(X)   \
  X(model::Mujoco)               \
  X(model::default_::DefaultClass) \
  X(model::Compiler)             \
  X(model::Flag)                 \
  X(model::MjcfOption)           \
  X(model::SceneStatistic)       \
  X(model::Numeric)              \
  X(model::Text)                 \
  X(model::Custom)               \
  X(model::Exclude)              \
  X(model::Contact)              \
  X(model::PluginConfig)         \
  X(model::PluginInstance)       \
  X(model::PluginDeclear)        \
  X(model::Extension)            \
  X(model::Key)                  \
  X(model::Keyframe)

// Material layers and the visual settings are listed beside the assets, as each nested record
// needs a reader of its own.
#define MJCF_ASSET_ELEMENTS(X) \
  X(model::Mesh)               \
  X(model::Texture)            \
  X(model::Layer)              \
  X(model::Material)           \
  X(model::HField)             \
  X(model::GaussianCloud)      \
  X(model::Model)              \
  X(model::LidarAsset)         \
  X(model::Asset)              \
  X(model::HeadLight)          \
  X(model::VisualGlobal)       \
  X(model::Quality)            \
  X(model::Mapping)            \
  X(model::VisualColor)        \
  X(model::Probe)              \
  X(model::Ssao)               \
  X(model::Ssgi)               \
  X(model::Tonemapping)        \
  X(model::Visual)

/// Compiles R's reader (inside namespace mjcf_parser::de_wrap::detail).
#define MJCF_COMPILE_READER(R) \
  template ReadStep<R> read_element<R>(const xml::Element&, const Chain&, Track&);

// Must match the signature in `MJCF_COMPILE_READER` exactly. `extern template` suppresses implicit
// instantiation, so a source file that uses a reader refers to the one compiled instance.
#define MJCF_READER_COMPILED_ELSEWHERE(R) \
  extern template ReadStep<R> read_element<R>(const xml::Element&, const Chain&, Track&);

namespace mjcf_parser::de_wrap::detail {
// All four lists are needed here, as a reader in one group may call readers in another. A new list
// has to be added here and expanded with `MJCF_COMPILE_READER` in one source file.
MJCF_BODY_ELEMENTS(MJCF_READER_COMPILED_ELSEWHERE)
MJCF_DYNAMICS_ELEMENTS(MJCF_READER_COMPILED_ELSEWHERE)
MJCF_MODEL_ELEMENTS(MJCF_READER_COMPILED_ELSEWHERE)
MJCF_ASSET_ELEMENTS(MJCF_READER_COMPILED_ELSEWHERE)
}  // namespace mjcf_parser::de_wrap::detail
