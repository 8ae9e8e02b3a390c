/*
 * Validates a world and merges a second one into it. Full validation joins the structural checks
 * with a lookup of every splat's asset, while a merge ends with the structural checks alone. A
 * merged world may therefore still hold a splat whose asset is unknown, and only validate()
 * reports it.
 */
#include "velkora_scene_descriptor/world.hpp"

#include <fmt/format.h>

#include "first_failure.hpp"
#include "tarven_utils/fault.hpp"

namespace velkora_scene_descriptor {

using multibody::link::Link;

CheckResult World::validate() const {
  return first_failure([&] { return validate_structure(); }, [&] { return validate_gaussian_splat_references(); });
}

CheckResult World::validate_structure() const {
  return first_failure([&] { return check_names(); }, [&] { return assets.validate(); },
                       [&] { return hierarchy.validate(); });
}

// Covers splats attached to the hierarchy itself first, then those of each link, and returns at
// the first unknown asset.
CheckResult World::validate_gaussian_splat_references() const {
  auto check = [&](const gaussian_splat::GaussianSplat& splat) -> CheckResult {
    if (assets.gaussian_clouds.contains(splat.asset)) return {};
    return std::unexpected(fmt::format("Gaussian splat '{}' references unknown asset '{}'.",
                                       splat.name.value_or("<unnamed>"), splat.asset));
  };
  for (const auto& splat : hierarchy.gaussian_splats) {
    if (auto checked = check(splat); !checked) return checked;
  }
  auto links = hierarchy.iter_links();
  while (const Link* link = links.next()) {
    for (const auto& splat : link->gaussian_splats) {
      if (auto checked = check(splat); !checked) return checked;
    }
  }
  return {};
}

// The check runs after the merge, on the combined world, so an error does not undo anything: this
// world already holds the merged parts.
CheckResult World::merge(World other) {
  merge_unchecked(std::move(other));
  return validate_structure();
}

void World::merge_unchecked(World other) {
  using tarven_utils::merge::MergeMode;
  // Under keep-existing none of these merges can report a conflict.
  auto keep = [](tarven_utils::merge::MergeResult merged) {
    // A conflict here would break an assumption of the code rather than signal bad input, so it is
    // raised as a fault and not returned to the caller.
    if (!merged) tarven_utils::fault("a keep-existing merge reported a conflict: " + merged.error());
  };
  keep(multibody::hierarchy::merge(hierarchy, std::move(other.hierarchy), MergeMode::KeepExisting));
  keep(assets::merge(assets, std::move(other.assets), MergeMode::KeepExisting));
  keep(tarven_utils::merge::merge(actuators, std::move(other.actuators), MergeMode::KeepExisting));
  keep(constraint::merge(equality_constraint_set, std::move(other.equality_constraint_set), MergeMode::KeepExisting));
  keep(tarven_utils::merge::merge(collision_ignores.link_pairs, std::move(other.collision_ignores.link_pairs),
                                  MergeMode::KeepExisting));
  keep(physics::merge(simulate_option, std::move(other.simulate_option), MergeMode::KeepExisting));
  keep(sensor::merge(sensors, std::move(other.sensors), MergeMode::KeepExisting));
  keep(tarven_utils::merge::merge(tendon_set.joint_tendons, std::move(other.tendon_set.joint_tendons),
                                  MergeMode::KeepExisting));
  // The rest of `other` (name, visual, free camera, statistic, keyframes, extension,
  // compile options, source path) is dropped with it.
}

}  // namespace velkora_scene_descriptor
