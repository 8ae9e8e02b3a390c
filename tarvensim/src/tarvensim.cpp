/*
 * Keeps at most one compiled model and the list of instances simulated from it, and moves those
 * instances through time. The model comes first, since each instance's state is built from it, and
 * clearing drops both. Time advances either by one step for every instance, or by an elapsed time
 * that each unpaused instance saves up and spends in whole steps. Keyframes go to one instance or
 * are shared out over all, and forward kinematics follows so that poses agree with the new joint
 * values. Unstable worlds and refused keyframes come back as values, while a missing model or a
 * bad index can end in a fault.
 */
#include "tarvensim/tarvensim.hpp"

#include <algorithm>
#include <chrono>

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"
#include "tarven_utils/text.hpp"
#include "tarvensim/sim_api.hpp"
#include "tarvensim/simulator.hpp"
#include "tarvensim_actuator/apparent/apparent_actuator_set.hpp"
#include "tarvensim_core/model/options/options.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_hl/model/initial_state.hpp"

namespace tarvensim {

using tarvensim_core::model::Model;
using velkora_scene_descriptor::keyframe::Keyframe;

namespace {

/// The model's time step as a duration. The compiler accepts only positive finite
/// steps, so a value without a duration is a broken model.
Duration timestep_of(const Model& model) {
  const float timestep = model.store().get<tarvensim_core::model::options::Options>().timestep;
  const std::optional<Duration> converted = Duration::from_secs_f32(timestep);
  if (!converted) {
    tarven_utils::fault(fmt::format("timestep {} has no duration", tarven_utils::text::display(timestep)));
  }
  return *converted;
}

/// The block of `list` that world `block` receives, or the refusal text.
std::expected<std::vector<float>, std::string> block_of(const Keyframe& keyframe, const char* name,
                                                        const std::vector<float>& list, std::uint64_t n,
                                                        std::uint64_t block, bool broadcast) {
  // An empty list stays empty for each world and is not refused as too short.
  if (list.empty()) return std::vector<float>{};
  if (broadcast) {
    // A broadcast list is cut to n values but never refused: with n = 3, five values give the
    // first three and two values give both.
    return std::vector<float>(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(list.size(), n)));
  }
  // Blocks lie back to back: with n = 3, world 2 reads values 6 to 8 and needs a list of at least
  // 9. Earlier worlds can thus succeed where later ones are refused, and surplus values are
  // ignored.
  const std::uint64_t begin = block * n;
  if (list.size() < begin + n) {
    return std::unexpected(fmt::format("Keyframe {} cannot be applied to world {}: {} holds {} values, too few for "
                                       "its block of {} values from {}",
                                       keyframe_label(keyframe), block, name, list.size(), n, begin));
  }
  return std::vector<float>(list.begin() + static_cast<std::ptrdiff_t>(begin),
                            list.begin() + static_cast<std::ptrdiff_t>(begin + n));
}

}  // namespace

std::uint64_t TarvenSim::set_model(Model new_model) {
  // The count also survives clear(), so a caller that kept the returned number can tell that the
  // model has been replaced.
  model_generation += 1;
  if (model) tarven_utils::fault("assertion failed: self.model.is_none()");
  model.emplace(std::move(new_model));
  return model_generation;
}

// Indices handed out by alloc_instance refer to nothing after this.
void TarvenSim::clear() {
  model.reset();
  instances.instances.clear();
}

// Instances are appended, so the index is the position in the list and earlier indices stay valid.
// No reset hook and no forward kinematics runs here.
std::size_t TarvenSim::alloc_instance() {
  if (!model) tarven_utils::fault("Model not set");
  SceneInstance instance;
  instance.state = tarvensim_hl::model::make_data(*model);
  instances.instances.push_back(std::move(instance));
  return instances.instances.size() - 1;
}

void TarvenSim::reset_data() {
  if (!model) return;
  for (SceneInstance& instance : instances.instances) {
    instance.state = tarvensim_hl::model::make_data(*model);
    // Time left over from before the reset would otherwise be spent as extra steps in the next
    // tick.
    instance.pending_time = Duration{};
    instance.sim_time = Duration{};
    // Hooks see the fresh state and run before the kinematics, so joint values they change are
    // reflected in the poses.
    for (const auto& hook : instance.reset_hooks) hook->on_reset(*model, instance.state);
    simulator::forward_kinematic(*model, instance.state);
  }
}

void TarvenSim::forward_kinematics() {
  if (!model) return;
  const Model& m = *model;
  instances.for_each_mut([&](std::size_t, SceneInstance& instance) { simulator::forward_kinematic(m, instance.state); });
}

// Takes one step in each instance, paused or not, and leaves its pending time alone. An unstable
// world is recorded and the loop goes on to the others.
std::expected<void, simulator::UnstableWorlds> TarvenSim::step() {
  if (!model) return {};
  const Duration timestep = timestep_of(*model);
  simulator::UnstableWorldsCollector unstable;
  for (std::size_t i = 0; i < instances.instances.size(); ++i) {
    SceneInstance& instance = instances.instances[i];
    instance.sim_time += timestep;
    if (auto stepped = simulator::step(*model, instance.state); !stepped) unstable.record(i, stepped.error());
  }
  return unstable.result();
}

std::expected<void, simulator::UnstableWorlds> TarvenSim::tick(Duration delta) {
  if (!model) return {};
  const Model& m = *model;
  const Duration timestep = timestep_of(m);
  simulator::UnstableWorldsCollector unstable;
  instances.for_each_mut([&](std::size_t i, SceneInstance& instance) {
    if (instance.paused) return;
    instance.pending_time += delta;
    const auto start = std::chrono::steady_clock::now();
    // Only whole steps are taken and the rest carries over: at a step of 0.01 s, 0.003 s pending
    // plus a delta of 0.025 s gives two steps and leaves 0.008 s.
    while (instance.pending_time >= timestep) {
      instance.pending_time -= timestep;
      instance.sim_time += timestep;
      if (auto stepped = simulator::step(m, instance.state); !stepped) {
        unstable.record(i, stepped.error());
        // Ends this world's tick only; its remaining pending time is kept.
        break;
      }
      // Checked after a step, so a due step runs even on a zero budget. Time not yet simulated
      // stays pending for the next tick.
      if (Duration::between(start, std::chrono::steady_clock::now()) > instance.frame_budget) break;
    }
  });
  return unstable.result();
}

std::vector<std::string> TarvenSim::set_all_keyframe(const Keyframe& keyframe, bool broadcast) {
  if (!model) return {};
  const Model& m = *model;
  const auto& scene = m.store().get<tarvensim_core::model::scene::LowPhyScene>();
  const std::uint64_t n_actuators =
      m.store().get<tarvensim_actuator::apparent::ApparentActuatorSet>().descriptor_to_kept.size();

  // One slot per instance: each callback writes its own slot, and the messages come out in
  // instance order.
  std::vector<std::optional<std::string>> refusals(instances.instances.size());
  instances.for_each_mut([&](std::size_t i, SceneInstance& instance) {
    const std::uint64_t block = broadcast ? 0 : i;
    Keyframe own;
    own.name = keyframe.name;
    own.time = keyframe.time;
    auto pos = block_of(keyframe, "dof_pos", keyframe.dof_pos, scene.num_dof_pos, block, broadcast);
    auto vel = block_of(keyframe, "dof_vel", keyframe.dof_vel, scene.num_dof_vel, block, broadcast);
    auto ctrl = block_of(keyframe, "ctrl", keyframe.ctrl, n_actuators, block, broadcast);
    // The first refusal in the order positions, velocities, controls is reported, and the instance
    // is left before anything is written to its state.
    for (auto* part : {&pos, &vel, &ctrl}) {
      if (!*part) {
        refusals[i] = part->error();
        return;
      }
    }
    own.dof_pos = std::move(*pos);
    own.dof_vel = std::move(*vel);
    own.ctrl = std::move(*ctrl);
    if (auto applied = SimApi::set_keyframe(m, instance.state, own); !applied) refusals[i] = applied.error();
  });

  if (keyframe.time) {
    // A time that has no duration is ignored and the clocks keep their values.
    if (const std::optional<Duration> time = Duration::from_secs_f32(*keyframe.time)) {
      for (std::size_t i = 0; i < instances.instances.size(); ++i) {
        if (!refusals[i]) instances.instances[i].sim_time = *time;
      }
    }
  }
  forward_kinematics();

  std::vector<std::string> messages;
  for (auto& refusal : refusals) {
    if (refusal) messages.push_back(std::move(*refusal));
  }
  return messages;
}

std::expected<void, std::string> TarvenSim::load_keyframe(std::size_t index, const Keyframe& keyframe) {
  if (!model) tarven_utils::fault("Model not set");
  if (index >= instances.instances.size()) {
    tarven_utils::fault(
        fmt::format("index out of bounds: the len is {} but the index is {}", instances.instances.size(), index));
  }
  SceneInstance& instance = instances.instances[index];
  // A refusal returns before the clock is set or the kinematics run.
  if (auto applied = SimApi::set_keyframe(*model, instance.state, keyframe); !applied) return applied;
  if (keyframe.time) {
    if (const std::optional<Duration> time = Duration::from_secs_f32(*keyframe.time)) instance.sim_time = *time;
  }
  simulator::forward_kinematic(*model, instance.state);
  return {};
}

}  // namespace tarvensim
