/*
 * Folds a chain of includes into one name, pose and set of switches given relative to the whole
 * scene. The chain starts from root, and append takes the parent as already composed, so one step
 * per level is enough at any depth.
 */
#include "vsd_loader/vsdx.hpp"

#include <utility>

namespace vsd_loader::vsdx {

Include Include::root(std::filesystem::path path) {
  Include root;
  root.path = std::move(path);
  root.use_visual = true;
  root.use_compile_options = true;
  root.use_simulate_option = true;
  root.use_statistics = true;
  return root;
}

Include Include::append(const Include& parent, const Include& child, const velkora_scene_descriptor::World& child_scene) {
  // An explicit name wins over the scene's own name.
  const std::string& local = child.name ? *child.name : child_scene.name;
  Include composed;
  composed.path = child.path;
  // The root has no name and adds nothing: "arm" gives "/arm", and "hand" below it "/arm/hand".
  composed.name = parent.name.value_or("") + "/" + local;
  // The child's frame given in the parent's frame, itself given in the scene's frame.
  composed.position = parent.position + parent.orientation * child.position;
  composed.orientation = parent.orientation * child.orientation;
  // A switch turned off higher up cannot be turned on again below.
  composed.use_visual = parent.use_visual && child.use_visual;
  composed.use_compile_options = parent.use_compile_options && child.use_compile_options;
  composed.use_simulate_option = parent.use_simulate_option && child.use_simulate_option;
  composed.use_statistics = parent.use_statistics && child.use_statistics;
  return composed;
}

}  // namespace vsd_loader::vsdx
