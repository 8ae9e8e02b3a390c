/*
 * Finds joints whose reference position, which is also their starting position, lies outside their
 * authored range, and words the finding as one line of text.
 */
#include <fmt/core.h>

#include "tarven_utils/text.hpp"
#include "tarvensim_core/query/query.hpp"
#include "tarvensim_hl/model/apparent/apparent_model.hpp"
#include "tarvensim_hl/model/initial_state.hpp"

namespace tarvensim_hl::model {

using velkora_scene_descriptor::multibody::joint::JointType;

std::vector<JointOutsideRange> joints_starting_outside_ranges(const tarvensim_core::model::Model& model) {
  const auto& apparent = tarvensim_core::query::query<const apparent::ApparentModel&>(model.store());
  std::vector<JointOutsideRange> out;
  for (const apparent::ApparentJoint& joint : apparent.joints) {
    // The same joints are skipped as in compute_init_dof_pos, which gives them no start from ref_.
    if (joint.joint.type_ == JointType::Ball || !joint.low_joint) continue;
    const float start = joint.joint.ref_;
    const auto& range = joint.joint.pos_limit;
    // Both bounds are inclusive and the joint's margin is not counted. A NaN start fails both
    // comparisons and is reported.
    if (start >= range.lower && start <= range.upper) continue;
    out.push_back({joint.joint.name.value_or("<unnamed>"), start, range.lower, range.upper});
  }
  return out;
}

std::string joints_outside_ranges_text(const std::vector<JointOutsideRange>& joints) {
  std::string list;
  for (const JointOutsideRange& joint : joints) {
    // The separator depends on the list so far, so the first entry gets none.
    list += fmt::format("{}{} at {}, range [{}, {}]", list.empty() ? "" : ", ", joint.name,
                        tarven_utils::text::display(joint.position), tarven_utils::text::display(joint.lower),
                        tarven_utils::text::display(joint.upper));
  }
  return "joints start outside their ranges (kept there; the limits push them in once stepped): " + list;
}

}  // namespace tarvensim_hl::model
