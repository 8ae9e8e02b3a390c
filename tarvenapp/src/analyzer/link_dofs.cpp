/*
 * Works out which contiguous run of DOF velocities belongs to each link. Ranges from the links'
 * own joints are filled in first; floating bases then overwrite the entry of their root link, so
 * the order of the two passes matters.
 */
#include "link_dofs.hpp"

#include <algorithm>

#include "tarven_utils/index_check.hpp"

namespace tarvenapp::analyzer {

namespace {

using tarven_utils::at_checked;
using velkora_scene_descriptor::multibody::joint::JointType;
namespace apparent = tarvensim_hl::model::apparent;

std::uint64_t dof_count(JointType type) { return type == JointType::Ball ? 3 : 1; }

/// The link's joints that have a low-level joint, first and last; none without one
/// (a floating root's own joints have none).
std::optional<DofRange> joint_dofs(const tarvensim_hl::model::SceneTreeViewer& view, const apparent::IndexRange& joints) {
  const apparent::ApparentJoint* first = nullptr;
  const apparent::ApparentJoint* last = nullptr;
  for (std::uint64_t j = joints.first; j < joints.first + joints.count; ++j) {
    const apparent::ApparentJoint& joint = at_checked(view.apparent().joints, j);
    if (!joint.low_joint) continue;
    if (!first) first = &joint;
    last = &joint;
  }
  if (!first) return std::nullopt;
  const auto& low = view.scene().joints.joints;
  // A first joint starting at DOF 6 and a last one, a ball joint, starting at 8 give begin 6, end
  // 8 + 3 = 11 and the range {6, 5}. The subtraction is unsigned, so the last joint's DOFs must
  // not lie before the first's.
  const std::uint64_t begin = at_checked(low, *first->low_joint).dof_vel_start;
  const std::uint64_t end = at_checked(low, *last->low_joint).dof_vel_start + dof_count(last->joint.type_);
  return DofRange{begin, end - begin};
}

}  // namespace

std::vector<std::optional<DofRange>> link_dof_ranges(const tarvensim_hl::model::SceneTreeViewer& view) {
  const apparent::ApparentModel& model = view.apparent();
  // The smaller size keeps `model.links[i]` in bounds; callers must check a link index against the
  // result's size.
  std::vector<std::optional<DofRange>> ranges(std::min(model.links.size(), model.low_link_maps.size()));
  for (std::size_t i = 0; i < ranges.size(); ++i)
    if (const auto& joints = model.links[i].joints) ranges[i] = joint_dofs(view, *joints);
  // A floating base moves its root link: three translations, then three rotations.
  for (const apparent::ApparentBody& body : model.bodies) {
    // A body without links has no root link to receive the range.
    if (body.kind != apparent::BodyKind::FloatingBase || body.links.count == 0 || body.links.first >= ranges.size())
      continue;
    const apparent::FloatingBase& base = at_checked(model.floating_bases, body.floating_base);
    if (!base.low_joint) continue;
    ranges[body.links.first] = DofRange{at_checked(view.scene().joints.joints, *base.low_joint).dof_vel_start, 6};
  }
  return ranges;
}

}  // namespace tarvenapp::analyzer
