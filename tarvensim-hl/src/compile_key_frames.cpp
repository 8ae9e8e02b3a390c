/*
 * Checks the scene's keyframes against the compiled model and stores them as a module. Too many
 * position or velocity values end the build with an InvalidScene error, while surplus controls
 * only cause a warning. The coordinate counts come from the low-level scene, which the link tree
 * step adds, so that step has to run first.
 */
#include "tarvensim_hl/compile/linktree/compile_key_frames.hpp"

#include <fmt/core.h>

#include "tarven_log/log.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_hl/compile/linktree/compile_link_tree.hpp"
#include "tarvensim_hl/model/keyframe/key_frames.hpp"
#include "tarven_utils/text.hpp"

namespace tarvensim_hl::compile::linktree {

using velkora_scene_descriptor::keyframe::Keyframe;

namespace {

// The index counts from zero, so an unnamed third keyframe is labelled "#2".
std::string keyframe_label(const Keyframe& keyframe, std::size_t index) {
  return keyframe.name ? tarven_utils::text::debug(*keyframe.name) : fmt::format("#{}", index);
}

/// Lists longer than the model's coordinates cannot be applied to any state.
vsd2model::BuildResult check_lengths(const std::vector<Keyframe>& keyframes, std::uint64_t num_dof_pos,
                                     std::uint64_t num_dof_vel) {
  for (std::size_t i = 0; i < keyframes.size(); ++i) {
    const Keyframe& k = keyframes[i];
    // Only a surplus is an error; shorter and empty lists pass. In a model with 7 position
    // coordinates, lists of 3 or 7 values are accepted and one of 8 is refused.
    if (k.dof_pos.size() > num_dof_pos) {
      return std::unexpected(vsd2model::CompileError(vsd2model::InvalidScene{
          fmt::format("Keyframe {} has {} dof_pos values but the model has {}", keyframe_label(k, i),
                      k.dof_pos.size(), num_dof_pos)}));
    }
    if (k.dof_vel.size() > num_dof_vel) {
      return std::unexpected(vsd2model::CompileError(vsd2model::InvalidScene{
          fmt::format("Keyframe {} has {} dof_vel values but the model has {}", keyframe_label(k, i),
                      k.dof_vel.size(), num_dof_vel)}));
    }
  }
  return {};
}

/// Controls are given per descriptor actuator; values past the actuator list have
/// no actuator to go to and are ignored when the keyframe is applied.
void warn_long_ctrls(const std::vector<Keyframe>& keyframes, std::size_t actuator_count) {
  for (std::size_t i = 0; i < keyframes.size(); ++i) {
    const Keyframe& k = keyframes[i];
    if (k.ctrl.size() <= actuator_count) continue;
    TARVEN_LOG_WARN("tarvensim_hl::compile::linktree",
                    "Keyframe {} has {} ctrl values but the scene has {} actuators; the extra values are ignored",
                    keyframe_label(k, i), k.ctrl.size(), actuator_count);
  }
}

}  // namespace

std::vector<vsd2model::PluginDependency> CompileKeyFrames::deps() const {
  return {vsd2model::dependency_on<CompileLinkTree>()};
}

vsd2model::BuildResult CompileKeyFrames::build(vsd2model::BuildContext& context) {
  const auto& scene = context.model.store().get<tarvensim_core::model::scene::LowPhyScene>();
  const std::vector<Keyframe>& keyframes = context.world.keyframes;
  // The check comes before the warning and the module, so a refused scene gets neither. The first
  // offending keyframe in list order is the one reported.
  if (auto checked = check_lengths(keyframes, scene.num_dof_pos, scene.num_dof_vel); !checked) return checked;
  warn_long_ctrls(keyframes, context.world.actuators.size());
  // The lists are handed over as written, neither padded nor cut, so whatever applies a keyframe
  // has to cope with shorter lists and surplus controls.
  context.model.add_module(model::keyframe::KeyFrames(keyframes));
  return {};
}

}  // namespace tarvensim_hl::compile::linktree
