/*
 * Maps a body's coordinates to ranges in the low-level position and velocity arrays, and writes
 * positions into an instance state. A range runs from the first to the last joint that has a
 * low-level joint, with the floating base in front where it applies. set_dof_pos checks the values
 * in that same order and returns an error at the first bad one, before the state is touched. It
 * then passes them to set_dof_pos_unchecked, which checks only their number.
 */
#include "tarvensim_hl/model/body/body_view.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include <fmt/core.h>

#include "index_check.hpp"
#include "tarven_utils/fault.hpp"
#include "tarven_utils/text.hpp"
#include "tarvensim_hl/model/apparent/joint_labels.hpp"
#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"
#include "tarvensim_core/model/absent_index.hpp"
#include "tarvensim_core/query/query.hpp"

namespace tarvensim_hl::model::body {

namespace {

using velkora_scene_descriptor::multibody::joint::JointType;

// A ball joint has four quaternion values for position but three for velocity, so the two ranges
// of a body can differ in length: a ball and two other joints take 6 positions and 5 velocities.
std::uint64_t pos_count(JointType type) { return type == JointType::Ball ? 4 : 1; }
std::uint64_t vel_count(JointType type) { return type == JointType::Ball ? 3 : 1; }

/// |‖q‖ − 1| < 1e-6; NaN fails.
bool unit_quaternion(std::span<const float> q) {
  const float norm = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  // The tolerance is only a few float steps wide, so rounded input fails: (0.7071, 0, 0, 0.7071)
  // has a norm about 1e-5 below 1. Callers must normalize in full float precision.
  return std::abs(norm - 1.0f) < 1e-6f;
}

std::string list_text(std::span<const float> q) {
  return tarven_utils::text::debug(std::vector<float>(q.begin(), q.end()));
}

/// The four values at `offset`; faults when `values` is too short.
std::span<const float> quaternion_at(std::span<const float> values, std::size_t offset) {
  // Checking the last of the four indices covers the others: offset 3 needs at least 7 values.
  checked_index(offset + 3, values.size());
  return values.subspan(offset, 4);
}

/// The body's joints that have a low-level joint (a floating root's own joints have
/// none), first to last or last to first; none when there are none.
const apparent::ApparentJoint* end_low_joint(const BodyView& view, bool last) {
  const apparent::IndexRange& range = view.body.joints;
  for (std::uint64_t k = 0; k < range.count; ++k) {
    // With first 5 and count 3, the backward search visits 7, 6, 5 and the forward one 5, 6, 7.
    const std::uint64_t j = last ? range.first + range.count - 1 - k : range.first + k;
    const apparent::ApparentJoint& joint = at_checked(view.apparent.joints, j);
    if (joint.low_joint) return &joint;
  }
  return nullptr;
}

const tarvensim_core::model::joint::LowJoint& low_of(const BodyView& view, const apparent::ApparentJoint& joint) {
  // The optional is dereferenced without a test, so pass only joints that end_low_joint returned.
  return at_checked(view.scene.joints.joints, *joint.low_joint);
}

/// (start(first), start(last) + count(last) − start(first)) over the body's joints.
template <class Start, class Count>
DofRange joint_range(const BodyView& view, Start start, Count count) {
  const apparent::ApparentJoint* first = end_low_joint(view, false);
  if (first == nullptr) return {0, 0};
  // This search cannot come back empty, since the forward one has just found a joint in the same
  // range.
  const apparent::ApparentJoint& last = *end_low_joint(view, true);
  const std::uint64_t begin = start(low_of(view, *first));
  // A first joint starting at 7 and a last ball joint starting at 9 give {7, 9 + 4 - 7} = {7, 6}.
  // The result describes the body only if its joints lie next to each other in the low-level
  // arrays.
  return {begin, start(low_of(view, last)) + count(last.joint.type_) - begin};
}

/// The floating base's coordinates (from its translation joint) and then the joints'.
template <class Start, class Count>
DofRange body_range(const BodyView& view, Start start, Count count, std::uint64_t base_len) {
  if (view.body.kind != apparent::BodyKind::FloatingBase) return joint_range(view, start, count);
  const apparent::FloatingBase& base = at_checked(view.apparent.floating_bases, view.body.floating_base);
  const auto& translation =
      at_checked(view.scene.joints.joints, base.low_joint.value_or(tarvensim_core::model::kAbsentIndex));
  const std::uint64_t begin = start(translation);
  const apparent::ApparentJoint* last = end_low_joint(view, true);
  // Without joints nothing marks the end of the range, so the base's own length is used. Otherwise
  // that length is already inside the difference: a base at 0 and a last hinge at 8 give 8 + 1 - 0
  // = 9 positions.
  if (last == nullptr) return {begin, base_len};
  return {begin, start(low_of(view, *last)) + count(last->joint.type_) - begin};
}

const auto kPosStart = [](const tarvensim_core::model::joint::LowJoint& j) { return j.dof_pos_start; };
const auto kVelStart = [](const tarvensim_core::model::joint::LowJoint& j) { return j.dof_vel_start; };

}  // namespace

// The base takes 7 positions (three for translation, four for the quaternion) but only 6
// velocities.
DofRange BodyView::dof_pos_indices() const { return body_range(*this, kPosStart, pos_count, 7); }
DofRange BodyView::dof_vel_indices() const { return body_range(*this, kVelStart, vel_count, 6); }
DofRange BodyView::joint_dof_pos_indices() const { return joint_range(*this, kPosStart, pos_count); }
DofRange BodyView::joint_dof_vel_indices() const { return joint_range(*this, kVelStart, vel_count); }

// `values` holds the base translation, the base quaternion and then the joints in order; without
// the base it starts at the first joint. Bad numbers come back as an error, but a wrong number of
// values faults.
std::expected<void, std::string> BodyView::set_dof_pos(tarvensim_core::data::InstanceState& state,
                                                       std::span<const float> values,
                                                       bool include_floatingbase) const {
  std::size_t offset = 0;
  if (body.kind == apparent::BodyKind::FloatingBase && include_floatingbase) {
    // This must come before values.first(3): it proves that 7 values are there, and so covers the
    // translation too.
    const std::span<const float> q = quaternion_at(values, 3);
    if (!unit_quaternion(q)) {
      return std::unexpected(fmt::format("The floating base quaternion is invalid. {}", list_text(q)));
    }
    const std::span<const float> translation = values.first(3);
    if (!std::ranges::all_of(translation, [](float x) { return std::isfinite(x); })) {
      return std::unexpected(fmt::format("The floating base translation is not finite. {}", list_text(translation)));
    }
    offset = 7;
  }
  // `offset` is where the next joint's values begin. After a base, joints of type hinge, ball,
  // hinge are read at 7, 8 and 12, which makes 13 values in all.
  for (std::uint64_t j = body.joints.first; j < body.joints.first + body.joints.count; ++j) {
    const apparent::ApparentJoint* joint = &at_checked(apparent.joints, j);
    // Such a joint has no value in the input, so `offset` must not move.
    if (!joint->low_joint) continue;
    if (joint->joint.type_ != JointType::Ball) {
      checked_index(offset, values.size());
      if (!std::isfinite(values[offset])) {
        return std::unexpected(fmt::format("The position of {} is not finite. {}", apparent::joint_label(apparent, j),
                                           list_text(values.subspan(offset, 1))));
      }
      offset += 1;
      continue;
    }
    const std::span<const float> q = quaternion_at(values, offset);
    if (!unit_quaternion(q)) {
      return std::unexpected(
          fmt::format("The quaternion of {} is invalid. {}", apparent::joint_label(apparent, j), list_text(q)));
    }
    offset += 4;
  }
  // Reached only when every value read has passed, so an error return leaves the state as it was.
  // Surplus values are not noticed until the length check in this call.
  set_dof_pos_unchecked(state, values, include_floatingbase);
  return {};
}

// Skips the finite and unit-norm checks, so the caller answers for them. For a body without a
// floating base, include_floatingbase has no effect.
void BodyView::set_dof_pos_unchecked(tarvensim_core::data::InstanceState& state, std::span<const float> values,
                                     bool include_floatingbase) const {
  const auto [start, length] = include_floatingbase && body.kind == apparent::BodyKind::FloatingBase
                                   ? dof_pos_indices()
                                   : joint_dof_pos_indices();
  if (values.size() != length) {
    tarven_utils::fault(
        fmt::format("assertion `left == right` failed\n  left: {}\n right: {}", values.size(), length));
  }
  tarvensim_core::query::query<tarvensim_core::data::kinematics::DofKinematics&>(state).set_pos(start, values);
}

}  // namespace tarvensim_hl::model::body
