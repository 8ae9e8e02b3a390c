/*
 * Makes joint labels for messages, falling back from the joint's name to its body's name and then
 * to the body's index. Low-level joints are traced back through the user joints first and the
 * floating bases second, and one that neither claims gets a numbered label.
 */
#include "tarvensim_hl/model/apparent/joint_labels.hpp"

#include <optional>
#include <vector>

#include <fmt/format.h>

namespace tarvensim_hl::model::apparent {

namespace {

std::string name_or_body_text(const std::optional<std::string>& name, const ApparentModel& model, std::uint64_t body) {
  return name ? fmt::format("joint '{}'", *name) : unnamed_joint_label(model, body);
}

}  // namespace

std::string unnamed_joint_label(const ApparentModel& model, std::uint64_t body) {
  const std::optional<std::string>& name = model.bodies.at(body).name;
  return name ? fmt::format("unnamed joint of body '{}'", *name) : fmt::format("unnamed joint of body #{}", body);
}

std::string joint_label(const ApparentModel& model, std::uint64_t joint) {
  const ApparentJoint& record = model.joints.at(joint);
  return name_or_body_text(record.joint.name, model, model.links.at(record.link).body);
}

std::vector<std::string> low_joint_labels(const ApparentModel& model, std::uint64_t low_joint_count) {
  std::vector<std::optional<std::string>> labels(low_joint_count);
  // The first label for a slot wins, and `make` runs only when the slot is free. Indices past the
  // count are skipped, which lets a caller ask for a shorter list than the model has.
  auto label = [&](std::uint64_t low_joint, auto make) {
    if (low_joint < low_joint_count && !labels[low_joint]) labels[low_joint] = make();
  };
  for (std::uint64_t j = 0; j < model.joints.size(); ++j) {
    if (model.joints[j].low_joint) label(*model.joints[j].low_joint, [&] { return joint_label(model, j); });
  }
  // A floating base is a translation joint followed by a ball joint.
  for (const FloatingBase& base : model.floating_bases) {
    if (!base.low_joint) continue;
    // A base whose low_joint is 4 gives slots 4 and 5 the same label.
    for (std::uint64_t low_joint : {*base.low_joint, *base.low_joint + 1})
      label(low_joint, [&] { return name_or_body_text(base.name, model, base.body); });
  }
  std::vector<std::string> out;
  out.reserve(low_joint_count);
  for (std::uint64_t j = 0; j < low_joint_count; ++j)
    out.push_back(labels[j] ? std::move(*labels[j]) : fmt::format("low-level joint {}", j));
  return out;
}

std::string low_joint_label(const ApparentModel& model, std::uint64_t low_joint) {
  // For low_joint 5 the list covers 0 to 5, so its last entry is the wanted one. The full list is
  // built on each call, so use low_joint_labels when several labels are needed.
  return std::move(low_joint_labels(model, low_joint + 1).back());
}

}  // namespace tarvensim_hl::model::apparent
