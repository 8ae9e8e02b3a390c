// Merging one included model into the scene being built.

#include <utility>

#include <velkora_scene_descriptor/instance.hpp>

#include "vsd_loader/reader.hpp"

namespace vsd_loader::reader {

// The child comes by value because it is moved apart and rebuilt here. On failure the target is
// not rolled back: the name and transform errors return before it is touched, but a failed merge
// leaves the sections already replaced, so the callers give up the whole load.
std::expected<void, LoadError> merge_vsd(velkora_scene_descriptor::World child, velkora_scene_descriptor::World& target,
                                         const vsdx::Include& include) {
  auto compile_error = [](std::string text) { return std::unexpected(LoadError{LoadError::Compile{std::move(text)}}); };
  if (!include.name) return compile_error("included vsd must have name");
  // The full name starts with "/", so a top-level include named arm suffixes "//arm".
  velkora_scene_descriptor::instance::VsdInstance instance(std::move(child));
  instance.suffix = "/" + *include.name;
  instance.transform = velkora_scene_descriptor::multibody::hierarchy::Placement{include.orientation, include.position};
  if (auto applied = instance.apply_options(); !applied) {
    return compile_error("failed to build transformed vsd: " + applied.error());
  }
  // Names and poses are rewritten by now, so a body "base" of an include "/arm" is "base//arm".
  velkora_scene_descriptor::World placed = std::move(instance).into_world();
  // The sections are copied before the merge because the merge takes placed by move. With several
  // switched-on includes the last one merged wins.
  if (include.use_visual) target.visual = placed.visual;
  if (include.use_compile_options) target.compile_options = placed.compile_options;
  if (include.use_simulate_option) target.simulate_option = placed.simulate_option;
  if (include.use_statistics) target.statistic = placed.statistic;
  if (auto merged = target.merge(std::move(placed)); !merged) {
    return compile_error("Failed to merge vsd: " + merged.error());
  }
  return {};
}

}  // namespace vsd_loader::reader
