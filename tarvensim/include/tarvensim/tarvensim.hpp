#pragma once

// The simulation state of the interactive application: one compiled model and any
// number of worlds of it, advanced in real time or step by step.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "tarvensim/duration.hpp"
#include "tarvensim/scene_instance.hpp"
#include "tarvensim/unstable_world.hpp"
#include "tarvensim_core/model/model.hpp"
#include "velkora_scene_descriptor/keyframe.hpp"

namespace tarvensim {

class TarvenSim {
public:
  /// Installs `model` and returns the new generation. The generation counts every
  /// call, also one that faults with "assertion failed: self.model.is_none()"
  /// because a model is installed already (the new one is then dropped).
  std::uint64_t set_model(tarvensim_core::model::Model model);
  /// Drops the model and every world; the generation stays.
  void clear();
  /// Appends a world in a fresh state and returns its index; faults "Model not set"
  /// without a model.
  std::size_t alloc_instance();
  /// Every world back to a fresh state with clocks at 0, its reset hooks run and
  /// its kinematics computed; budgets and pause flags kept.
  void reset_data();
  /// Forward kinematics of every world.
  void forward_kinematics();
  /// One time step of every world, paused or not, in index order. Worlds the step
  /// leaves non-finite are the error, once every world has taken its step.
  std::expected<void, simulator::UnstableWorlds> step();
  /// Hands `delta` of wall-clock time to every running world and steps each while
  /// a whole time step is pending, until its frame budget is spent (the step that
  /// crosses the budget completes; the rest stays pending for later calls). A world
  /// that a step leaves non-finite takes no further step in the call; such worlds
  /// are the error, once every world is done.
  std::expected<void, simulator::UnstableWorlds> tick(Duration delta);
  /// Writes `keyframe` into every world: with `broadcast` each world takes the first
  /// block of each list (n values, n the world's positions, velocities or scene
  /// actuators; a shorter list gives its leading values), else world i takes block
  /// i, which the list must hold whole. A world whose block is missing or too long
  /// is left untouched and its refusal returned (in index order). A valid keyframe
  /// time sets the clocks of the worlds written; then the kinematics of every world
  /// are computed.
  std::vector<std::string> set_all_keyframe(const velkora_scene_descriptor::keyframe::Keyframe& keyframe,
                                            bool broadcast);
  /// The load-keyframe command: `keyframe` into world `index` alone, its clock set
  /// from a valid time, its kinematics computed. Faults "Model not set" without a
  /// model and for an index past the worlds.
  std::expected<void, std::string> load_keyframe(std::size_t index,
                                                 const velkora_scene_descriptor::keyframe::Keyframe& keyframe);

  SceneInstanceSet instances;
  std::optional<tarvensim_core::model::Model> model;
  std::uint64_t model_generation = 0;
};

}  // namespace tarvensim
