#pragma once

// `<keyframe>` sections to the scene descriptor's keyframes, checked against the
// compiled tree and actuators.

#include <optional>
#include <vector>

#include "mjcf2vsd/common.hpp"
#include "mjcf_parser/elements/sections.hpp"
#include "velkora_scene_descriptor/actuator.hpp"
#include "velkora_scene_descriptor/keyframe.hpp"
#include "velkora_scene_descriptor/multibody/body.hpp"

namespace mjcf2vsd::compile::keyframe {

/// What the keys are checked against: the compiled top-level bodies and, for every
/// declared actuator in document order, whether the actuator step kept it.
struct KeyframeContext {
  const std::vector<velkora_scene_descriptor::multibody::body::Body>& bodies;
  std::vector<bool> kept_actuators;
};

enum class JointTypeCategory { Free, Ball, Hinge, Slide };

/// The degree-of-freedom groups of the compiled model in the order its positions are
/// laid out (per body: the free joint, then every link's joints in pre-order) and the
/// number of compiled actuators.
struct KeyStatistic {
  std::vector<JointTypeCategory> categories;
  std::size_t num_act = 0;

  static KeyStatistic from(const KeyframeContext& context);
  std::size_t num_dof_pos() const;
  std::size_t num_dof_vel() const;
  /// Quaternions from MJCF's (w, x, y, z) to (x, y, z, w): the last four values of a free
  /// joint and the four of a ball joint; a list of the wrong length is returned as is.
  std::vector<float> reorder_qpos(std::vector<float> qpos) const;
};

/// Every key of every section in document order. A `qpos`/`qvel` whose length differs
/// from the model's is an error; a `ctrl` with one value per declared actuator loses the
/// values of the skipped actuators (with a warning, once per key); any other `ctrl`
/// length is kept as written, with the same warning.
common::Result<std::vector<velkora_scene_descriptor::keyframe::Keyframe>> compile(
    const std::vector<mjcf_parser::model::Keyframe>& sections, const KeyframeContext& context);

}  // namespace mjcf2vsd::compile::keyframe
