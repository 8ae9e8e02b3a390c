#pragma once

// Merging two records of one MJCF element kind: `self` is completed or overwritten
// from `other`, field by field in declaration order. An optional attribute
// follows the optional-value rule (a list or group of numbers is one value), a
// list of child items is appended, the source tag and `<visual>`'s children are
// plain fields. Keep-existing completes elements from default-class templates;
// overwrite folds repeated sections, later sections winning.

#include "mjcf_parser/elements/actuator.hpp"
#include "mjcf_parser/elements/asset.hpp"
#include "mjcf_parser/elements/camera.hpp"
#include "mjcf_parser/elements/compiler.hpp"
#include "mjcf_parser/elements/equality.hpp"
#include "mjcf_parser/elements/geom.hpp"
#include "mjcf_parser/elements/joint.hpp"
#include "mjcf_parser/elements/light.hpp"
#include "mjcf_parser/elements/option.hpp"
#include "mjcf_parser/elements/sections.hpp"
#include "mjcf_parser/elements/sensor.hpp"
#include "mjcf_parser/elements/site.hpp"
#include "mjcf_parser/elements/tendon.hpp"
#include "mjcf_parser/elements/visual.hpp"

#include <tarven_utils/fault.hpp>
#include <tarven_utils/merge.hpp>

#include <optional>
#include <vector>

namespace mjcf_parser::model {

using tarven_utils::merge::MergeMode;
using tarven_utils::merge::MergeResult;

// Elements completed from default classes.
MergeResult merge(Joint& self, Joint other, MergeMode mode);
MergeResult merge(Light& self, Light other, MergeMode mode);
MergeResult merge(Camera& self, Camera other, MergeMode mode);
MergeResult merge(Site& self, Site other, MergeMode mode);
MergeResult merge(Geom& self, Geom other, MergeMode mode);
MergeResult merge(Mesh& self, Mesh other, MergeMode mode);
MergeResult merge(Material& self, Material other, MergeMode mode);
MergeResult merge(General& self, General other, MergeMode mode);
MergeResult merge(Motor& self, Motor other, MergeMode mode);
MergeResult merge(Position& self, Position other, MergeMode mode);
MergeResult merge(Velocity& self, Velocity other, MergeMode mode);
MergeResult merge(Adhesion& self, Adhesion other, MergeMode mode);
MergeResult merge(TendonAttrs& self, TendonAttrs other, MergeMode mode);
MergeResult merge(Equality& self, Equality other, MergeMode mode);

// Repeated top-level sections.
MergeResult merge(Compiler& self, Compiler other, MergeMode mode);
MergeResult merge(MjcfOption& self, MjcfOption other, MergeMode mode);
MergeResult merge(SceneStatistic& self, SceneStatistic other, MergeMode mode);
/// Overwrite replaces every child record and the source tag whole (defaults
/// included); keep-existing keeps them; no-conflict fails at once on head_light.
/// Probes are appended in the first two modes.
MergeResult merge(Visual& self, Visual other, MergeMode mode);
MergeResult merge(Custom& self, Custom other, MergeMode mode);
MergeResult merge(Contact& self, Contact other, MergeMode mode);
MergeResult merge(Tendon& self, Tendon other, MergeMode mode);
MergeResult merge(Extension& self, Extension other, MergeMode mode);
MergeResult merge(EqualitySet& self, EqualitySet other, MergeMode mode);
MergeResult merge(SensorSet& self, SensorSet other, MergeMode mode);

/// Folds repeated sections in document order: the first is the accumulator, each
/// later one is merged into it with overwrite. Absent for an empty list.
template <class T>
std::optional<T> fold_sections(std::vector<T> sections) {
  if (sections.empty()) return std::nullopt;
  T result = std::move(sections.front());
  for (std::size_t i = 1; i < sections.size(); ++i) {
    if (!merge(result, std::move(sections[i]), MergeMode::Overwrite)) tarven_utils::fault("unreachable");
  }
  return result;
}

}  // namespace mjcf_parser::model
