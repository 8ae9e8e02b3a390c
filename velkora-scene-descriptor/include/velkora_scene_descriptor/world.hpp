#pragma once

// The root record of a scene: what every model reader produces and the model compiler
// consumes.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tarven_utils/type_name.hpp"
#include "velkora_scene_descriptor/actuator.hpp"
#include "velkora_scene_descriptor/assets.hpp"
#include "velkora_scene_descriptor/collision.hpp"
#include "velkora_scene_descriptor/constraint/equality_constraint_set.hpp"
#include "velkora_scene_descriptor/extension.hpp"
#include "velkora_scene_descriptor/keyframe.hpp"
#include "velkora_scene_descriptor/multibody/hierarchy.hpp"
#include "velkora_scene_descriptor/others.hpp"
#include "velkora_scene_descriptor/physics/simulate_option.hpp"
#include "velkora_scene_descriptor/sensor.hpp"
#include "velkora_scene_descriptor/serde/declare.hpp"
#include "velkora_scene_descriptor/tendon.hpp"
#include "velkora_scene_descriptor/tools/name.hpp"
#include "velkora_scene_descriptor/visuals/free_camera.hpp"
#include "velkora_scene_descriptor/visuals/visual.hpp"

namespace velkora_scene_descriptor {

/// Success, or the first problem found, as one message.
using CheckResult = std::expected<void, std::string>;

struct World {
  std::string name;
  assets::AssetSpecs assets;
  multibody::hierarchy::Hierarchy hierarchy;
  std::vector<actuator::Actuator> actuators;
  constraint::EqualityConstraintSet equality_constraint_set;
  collision::CollisionIgnores collision_ignores;
  physics::SimulateOption simulate_option;
  visuals::Visual visual;
  visuals::FreeCamera free_camera;
  sensor::SensorSet sensors;
  tendon::TendonSet tendon_set;
  others::SceneStatistic statistic;
  std::vector<keyframe::Keyframe> keyframes;
  extension::Extension extension;
  others::CompileOptions compile_options;
  /// The file the world was loaded from, the base of its relative asset paths. Never part
  /// of a document.
  std::optional<std::filesystem::path> source_path;

  /// `check_names`, the asset check, `Hierarchy::validate`, then
  /// `validate_gaussian_splat_references`; the first failure.
  CheckResult validate() const;
  /// `validate` without the splat reference check.
  CheckResult validate_structure() const;

  /// Every uniqueness check of names, in a fixed order; the first duplicate.
  CheckResult check_names() const;
  CheckResult check_camera_names() const;
  CheckResult check_light_names() const;
  CheckResult check_gaussian_splat_names() const;

  /// Every splat's `asset` must be a key of `assets.gaussian_clouds`: "Gaussian splat '{}'
  /// references unknown asset '{}'." (the splat's name or "<unnamed>", the asset).
  CheckResult validate_gaussian_splat_references() const;

  /// Folds `other` into this world: its scene content (bodies and world-level items,
  /// assets, actuators, constraints, collision ignores, sensors, tendons) is moved in, this
  /// world's settings stay, the rest of `other` is dropped. Then the merged world is
  /// checked as `validate_structure` does; on failure it keeps the merged content and the
  /// message is returned.
  CheckResult merge(World other);
  /// The fold of `merge` without the check.
  void merge_unchecked(World other);

  /// Renames the world's name, assets (unless `keep_asset_names`), hierarchy, actuators,
  /// equality constraints, collision-ignore pairs, sensors, tendons and keyframe names.
  void modify_name_with_kind(tools::name::NameModifyKind kind, std::string_view affix, bool keep_asset_names);
};

constexpr auto serde_declaration(std::type_identity<World>) {
  using namespace serde;
  using W = World;
  return record_with_default<W>(
      "World", field("name", &W::name), field("assets", &W::assets), field("hierarchy", &W::hierarchy),
      field("actuators", &W::actuators), field("equality_constraint_set", &W::equality_constraint_set),
      field("collision_ignores", &W::collision_ignores), field("simulate_option", &W::simulate_option),
      field("visual", &W::visual), field("free_camera", &W::free_camera), field("sensors", &W::sensors),
      field("tendon_set", &W::tendon_set), field("statistic", &W::statistic), field("keyframes", &W::keyframes),
      field("extension", &W::extension), field("compile_options", &W::compile_options),
      unkeyed("source_path", &W::source_path));
}

}  // namespace velkora_scene_descriptor

TARVEN_TYPE_NAME(velkora_scene_descriptor::World, "velkora_scene_descriptor::World");
