/*
 * Converts parsed keyframes into scene keyframes whose number lists fit the compiled model.
 * KeyStatistic first walks the bodies to learn the joint order and counts the kept actuators; each
 * key is then parsed, checked against those sizes, and has its quaternions reordered and its ctrl
 * aligned. A wrong qpos or qvel length is an error, whereas a wrong ctrl length is only logged as
 * a warning.
 */
#include "mjcf2vsd/compile/keyframe.hpp"

#include <algorithm>

#include <fmt/core.h>

#include "mjcf_parser/de_wrap/scalar.hpp"
#include "mjcf_parser/utils/white_space.hpp"
#include "tarven_log/log.hpp"
#include "tarven_utils/text.hpp"

namespace mjcf2vsd::compile::keyframe {

namespace mb = velkora_scene_descriptor::multibody;
namespace model = mjcf_parser::model;
using common::Result;

namespace {

constexpr std::string_view TARGET = "mjcf2vsd::compile::keyframe";

// A free joint takes 3 position numbers and a 4-number quaternion, a ball joint just the
// quaternion, and a hinge or slide one number.
constexpr std::size_t pos_size(JointTypeCategory c) {
  return c == JointTypeCategory::Free ? 7 : c == JointTypeCategory::Ball ? 4 : 1;
}
// Velocities use 3 angular numbers where positions use a quaternion, so free and ball joints are
// one shorter here than in pos_size.
constexpr std::size_t vel_size(JointTypeCategory c) {
  return c == JointTypeCategory::Free ? 6 : c == JointTypeCategory::Ball ? 3 : 1;
}

Result<std::optional<std::vector<float>>> numbers(const std::optional<std::string>& text, std::string_view info) {
  // An omitted list stays distinct from a written one, which lets check_key skip it.
  if (!text) return std::nullopt;
  std::vector<float> values;
  for (const auto item : mjcf_parser::utils::split_white_space(*text)) {
    const auto value = mjcf_parser::de_wrap::parse_f32(item);
    if (!value) return std::unexpected(common::compile_error(fmt::format("faild to parse vec from:{} {}", tarven_utils::text::quoted_excerpt(*text, ""), info)));
    values.push_back(*value);
  }
  return values;
}

/// The key's name quoted, or "unnamed".
std::string key_name(const model::Key& key) {
  return key.name ? tarven_utils::text::debug(*key.name) : std::string("unnamed");
}

/// Lengths of the written position and velocity lists against the compiled model.
Result<void> check_key(const model::Key& key, const KeyStatistic& statistic,
                       const std::optional<std::vector<float>>& qpos, const std::optional<std::vector<float>>& qvel) {
  // A free body with one hinge needs 7 + 1 = 8 qpos numbers and 6 + 1 = 7 qvel numbers. An omitted
  // list passes.
  if (qpos && qpos->size() != statistic.num_dof_pos()) {
    return std::unexpected(common::compile_error(
        fmt::format("keyframe:{} qpos:{} must have same length as num_dof_pos:{} {}", key_name(key), qpos->size(),
                    statistic.num_dof_pos(), tarven_utils::text::debug(key.info))));
  }
  if (qvel && qvel->size() != statistic.num_dof_vel()) {
    return std::unexpected(common::compile_error(
        fmt::format("keyframe:{} qvel:{} must have same length as num_dof_vel:{} {}", key_name(key), qvel->size(),
                    statistic.num_dof_vel(), tarven_utils::text::debug(key.info))));
  }
  return {};
}

/// A `ctrl` with one value per declared actuator loses the values of skipped ones.
std::vector<float> aligned_ctrl(const model::Key& key, std::vector<float> ctrl, const KeyStatistic& statistic,
                                const std::vector<bool>& kept) {
  if (ctrl.size() == statistic.num_act) return ctrl;
  TARVEN_LOG_WARN(TARGET, "keyframe:{} ctrl:{} must have same length as num_act:{} ", key_name(key), ctrl.size(),
                  statistic.num_act);
  // A length that matches neither the kept nor the declared actuators cannot be aligned, so the
  // values go through unchanged after the warning.
  if (ctrl.size() != kept.size()) return ctrl;
  std::vector<float> out;
  for (std::size_t i = 0; i < ctrl.size(); ++i) {
    // With three declared actuators and the second skipped, kept is (true, false, true) and a ctrl
    // of (1, 2, 3) becomes (1, 3).
    if (kept[i]) out.push_back(ctrl[i]);
  }
  return out;
}

}  // namespace

// The order of categories sets the offsets that reorder_qpos uses, so this walk must follow the
// order of the values in qpos: bodies in turn, each with its free joint first and then its links'
// joints.
KeyStatistic KeyStatistic::from(const KeyframeContext& context) {
  KeyStatistic statistic;
  for (const auto& body : context.bodies) {
    if (body.free) statistic.categories.push_back(JointTypeCategory::Free);
    auto links = body.link.iter_links();
    while (const auto* link = links.next()) {
      for (const auto& joint : link->joints) {
        switch (joint.type_) {
          case mb::joint::JointType::Revolute: statistic.categories.push_back(JointTypeCategory::Hinge); break;
          case mb::joint::JointType::Slide: statistic.categories.push_back(JointTypeCategory::Slide); break;
          case mb::joint::JointType::Ball: statistic.categories.push_back(JointTypeCategory::Ball); break;
        }
      }
    }
  }
  // Skipped actuators are left out of the count, so num_act is the ctrl length that the compiled
  // model expects.
  statistic.num_act = static_cast<std::size_t>(std::count(context.kept_actuators.begin(), context.kept_actuators.end(), true));
  return statistic;
}

std::size_t KeyStatistic::num_dof_pos() const {
  std::size_t n = 0;
  for (const auto c : categories) n += pos_size(c);
  return n;
}

std::size_t KeyStatistic::num_dof_vel() const {
  std::size_t n = 0;
  for (const auto c : categories) n += vel_size(c);
  return n;
}

// Moves the first number of each quaternion to its end, from MJCF's w, x, y, z to x, y, z, w. For
// a free joint, (1, 2, 3, 1, 0, 0, 0) becomes (1, 2, 3, 0, 0, 0, 1), with the position untouched.
std::vector<float> KeyStatistic::reorder_qpos(std::vector<float> qpos) const {
  // Guards the rotations below from running past the end; an omitted qpos arrives here as an empty
  // list and is returned as it is.
  if (qpos.size() != num_dof_pos()) return qpos;
  std::size_t i = 0;
  for (const auto c : categories) {
    if (c == JointTypeCategory::Free) {
      std::rotate(qpos.begin() + static_cast<std::ptrdiff_t>(i + 3), qpos.begin() + static_cast<std::ptrdiff_t>(i + 4),
                  qpos.begin() + static_cast<std::ptrdiff_t>(i + 7));
    } else if (c == JointTypeCategory::Ball) {
      std::rotate(qpos.begin() + static_cast<std::ptrdiff_t>(i), qpos.begin() + static_cast<std::ptrdiff_t>(i + 1),
                  qpos.begin() + static_cast<std::ptrdiff_t>(i + 4));
    }
    // Hinges and slides need no change but must still move the offset on, or later quaternions
    // would be rotated at the wrong place.
    i += pos_size(c);
  }
  return qpos;
}

Result<std::vector<velkora_scene_descriptor::keyframe::Keyframe>> compile(
    const std::vector<model::Keyframe>& sections, const KeyframeContext& context) {
  // Computed once, since all keys in all sections describe the same model.
  const auto statistic = KeyStatistic::from(context);
  std::vector<velkora_scene_descriptor::keyframe::Keyframe> keyframes;
  for (const auto& section : sections) {
    for (const auto& key : section.key) {
      auto qpos = numbers(key.qpos, key.info);
      if (!qpos) return std::unexpected(std::move(qpos.error()));
      auto qvel = numbers(key.qvel, key.info);
      if (!qvel) return std::unexpected(std::move(qvel.error()));
      auto ctrl = numbers(key.ctrl, key.info);
      if (!ctrl) return std::unexpected(std::move(ctrl.error()));
      if (auto r = check_key(key, statistic, *qpos, *qvel); !r) return std::unexpected(std::move(r.error()));
      velkora_scene_descriptor::keyframe::Keyframe out;
      out.name = key.name;
      out.time = key.time;
      // An omitted qpos or qvel becomes an empty list, not a list of zeros.
      out.dof_pos = statistic.reorder_qpos(qpos->value_or(std::vector<float>{}));
      out.dof_vel = qvel->value_or(std::vector<float>{});
      // A missing ctrl leaves the field untouched and causes no length warning.
      if (*ctrl) out.ctrl = aligned_ctrl(key, std::move(**ctrl), statistic, context.kept_actuators);
      keyframes.push_back(std::move(out));
    }
  }
  return keyframes;
}

}  // namespace mjcf2vsd::compile::keyframe
