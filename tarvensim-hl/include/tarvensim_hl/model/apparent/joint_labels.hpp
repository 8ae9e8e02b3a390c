#pragma once

// How messages name a joint to the user: by its name, or by its body when it has none.

#include <cstdint>
#include <string>
#include <vector>

#include "tarvensim_hl/model/apparent/apparent_model.hpp"

namespace tarvensim_hl::model::apparent {

/// "joint 'knee'" for joint `joint` of `model.joints`; "unnamed joint of body 'arm'"
/// without a name ("unnamed joint of body #2" when the body has none either).
std::string joint_label(const ApparentModel& model, std::uint64_t joint);

/// "unnamed joint of body 'arm'" for a joint without a name on body `body` of
/// `model.bodies` ("unnamed joint of body #2" when the body has none either).
std::string unnamed_joint_label(const ApparentModel& model, std::uint64_t body);

/// The labels of low-level joints 0 … `low_joint_count` − 1, in one pass over the model:
/// the user joint behind each, or the free joint of a floating base for its translation
/// and its ball joint; "low-level joint 7" for a joint that no user joint made.
std::vector<std::string> low_joint_labels(const ApparentModel& model, std::uint64_t low_joint_count);

/// The label of low-level joint `low_joint` alone, as `low_joint_labels` gives it.
std::string low_joint_label(const ApparentModel& model, std::uint64_t low_joint);

}  // namespace tarvensim_hl::model::apparent
