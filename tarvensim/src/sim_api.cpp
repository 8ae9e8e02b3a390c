/*
 * Applies a keyframe's positions, velocities, controls and time to a world, each part being
 * optional. The list lengths are checked before the first write, so a keyframe refused for its
 * length changes none of these. A list may be shorter than the world's but not longer, and an
 * empty one leaves its part alone.
 */
#include "tarvensim/sim_api.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <fmt/core.h>

#include "tarvensim/plugins/frame/frame_data.hpp"
#include "tarvensim_actuator/apparent/apparent_actuator_set.hpp"
#include "tarvensim_actuator/ext/actuator_ctrls.hpp"
#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"
#include "tarvensim_core/model/options/options.hpp"
#include "tarvensim_core/query/query.hpp"

namespace tarvensim {

using tarvensim_core::data::kinematics::DofKinematics;
using tarvensim_core::query::query;
using velkora_scene_descriptor::keyframe::Keyframe;

namespace {

/// Float-to-u32 conversion with saturation: NaN and negatives give 0.
std::uint32_t saturate_u32(float value) {
  if (!(value > 0.0f)) return 0;
  // This is 2^32. UINT32_MAX has no exact float, and converting a float beyond the integer's range
  // is undefined behaviour, so larger values and infinity have to stop here.
  if (value >= 4294967296.0f) return UINT32_MAX;
  return static_cast<std::uint32_t>(value);
}

std::expected<void, std::string> check_len(const Keyframe& keyframe, const char* list, std::size_t given,
                                           std::size_t limit) {
  if (given <= limit) return {};
  return std::unexpected(fmt::format("Keyframe {} cannot be applied: {} has {} values but the world has {}",
                                     keyframe_label(keyframe), list, given, limit));
}

}  // namespace

std::string keyframe_label(const Keyframe& keyframe) {
  return keyframe.name ? fmt::format("'{}'", *keyframe.name) : std::string("<unnamed>");
}

std::expected<void, std::string> SimApi::set_keyframe(const tarvensim_core::model::Model& model,
                                                      tarvensim_core::data::InstanceState& state,
                                                      const Keyframe& keyframe) {
  // Stays null when the keyframe has no joint values; the writes below test the same lists, so
  // they do not dereference it then.
  DofKinematics* dofs = nullptr;
  if (!keyframe.dof_pos.empty() || !keyframe.dof_vel.empty()) {
    dofs = &query<DofKinematics&>(state);
    if (auto ok = check_len(keyframe, "dof_pos", keyframe.dof_pos.size(), dofs->dof_pos.size()); !ok) return ok;
    if (auto ok = check_len(keyframe, "dof_vel", keyframe.dof_vel.size(), dofs->dof_vel.size()); !ok) return ok;
  }
  if (!keyframe.ctrl.empty()) {
    // Controls are given in scene actuator order, one per actuator of the scene.
    const auto& actuators = query<const tarvensim_actuator::apparent::ApparentActuatorSet&>(model.store());
    if (auto ok = check_len(keyframe, "ctrl", keyframe.ctrl.size(), actuators.descriptor_to_kept.size()); !ok) {
      return ok;
    }
  }

  if (!keyframe.dof_pos.empty()) dofs->set_pos(0, keyframe.dof_pos);
  // A shorter list overwrites the leading dofs and leaves the others at their present velocity.
  if (!keyframe.dof_vel.empty()) std::ranges::copy(keyframe.dof_vel, dofs->dof_vel.begin());
  if (!keyframe.ctrl.empty()) tarvensim_actuator::ext::apply_keyframe_ctrls(model, state, keyframe.ctrl);
  if (keyframe.time) {
    const auto& options = model.store().get<tarvensim_core::model::options::Options>();
    // A world that has not been stepped yet may have no FrameData, since Stepper::step inserts it
    // on demand.
    if (!state.contains<plugins::frame::FrameData>()) state.insert(plugins::frame::FrameData{});
    // Time is kept as a frame count, with the fraction cut off: a time of 1.1 at a timestep of
    // 0.25 gives 4.4 and so frame 4.
    state.try_get_mut<plugins::frame::FrameData>()->frame = saturate_u32(*keyframe.time / options.timestep);
  }
  return {};
}

}  // namespace tarvensim
