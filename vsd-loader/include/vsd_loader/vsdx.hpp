#pragma once

// Composition files: a scene of their own plus a list of model files placed in it.
// A bare scene reads as a composition without includes.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <Eigen/Geometry>

#include <velkora_scene_descriptor/serde/declare.hpp>
#include <velkora_scene_descriptor/world.hpp>

namespace vsd_loader::vsdx {

/// One included model file. As read from a file, its pose and name are local to the
/// file that lists it; once composed (`append`), they are seen from the top-level scene.
struct Include {
  std::filesystem::path path;
  std::optional<std::string> name;
  /// x, y, z, w as given; never normalised.
  Eigen::Quaternionf orientation = Eigen::Quaternionf::Identity();
  Eigen::Vector3f position = Eigen::Vector3f::Zero();
  /// Whether the included model's section of the same name replaces the scene's.
  bool use_visual = false;
  bool use_compile_options = false;
  bool use_simulate_option = false;
  bool use_statistics = false;

  /// The top-level file: no name, identity pose, every switch on. Only ever a parent.
  static Include root(std::filesystem::path path);

  /// `child` (as read from the parent's file) composed with `parent`: full name
  /// "{parent name}/{local name}" (local name: the child's, else `child_scene`'s name),
  /// pose parent ∘ child, each switch the parent's AND the child's.
  static Include append(const Include& parent, const Include& child, const velkora_scene_descriptor::World& child_scene);
};

constexpr auto serde_declaration(std::type_identity<Include>) {
  using namespace velkora_scene_descriptor::serde;
  return record<Include>("Include", field("path", &Include::path),
                         defaulted("position", &Include::position, []() -> Eigen::Vector3f { return Eigen::Vector3f::Zero(); }),
                         defaulted("orientation", &Include::orientation,
                                   []() -> Eigen::Quaternionf { return Eigen::Quaternionf::Identity(); }),
                         field("name", &Include::name), defaulted("use_visual", &Include::use_visual),
                         defaulted("use_compile_options", &Include::use_compile_options),
                         defaulted("use_simulate_option", &Include::use_simulate_option),
                         defaulted("use_statistics", &Include::use_statistics));
}

/// The root of a composition file: the includes, in file order, and the scene they are
/// merged into. The default value wraps a bare scene: no includes, the default scene.
struct VsdX {
  std::vector<Include> includes;
  velkora_scene_descriptor::World vsd;
};

constexpr auto serde_declaration(std::type_identity<VsdX>) {
  using namespace velkora_scene_descriptor::serde;
  return record<VsdX>("VsdX", field("includes", &VsdX::includes), field("vsd", &VsdX::vsd));
}

}  // namespace vsd_loader::vsdx
