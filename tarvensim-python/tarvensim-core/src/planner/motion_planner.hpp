#pragma once

// `MotionPlanner`: plans collision-free motions for one link chain of a compiled
// model. Every plan freezes one world into a snapshot and works on per-call state;
// only the collision setup (attached body, exclusions) changes the planner.

#include <cstdint>

#include <pybind11/pybind11.h>

#include "binding_kit/borrow_flag.hpp"
#include "motion_planner/planner/planner.hpp"
#include "tarvensim_hl/model/chain/link_chain.hpp"

namespace tarvensim_python::planner {

struct PyMotionPlanner {
  motion_planner::planner::Planner planner;
  tarvensim_hl::model::chain::LinkChain chain;
  /// The `SceneModel` the chain was built from.
  pybind11::object model;
  /// Seeds the IK seed generator of every Cartesian goal.
  std::uint64_t goal_seed = 0;
  /// Shared by plans, which run without the interpreter lock, and exclusive for the
  /// members that change the collision setup, so that a change while another thread
  /// plans fails with RuntimeError.
  binding_kit::BorrowFlag borrow;
};

/// SplitMix64-style mix of `seed` XOR 0x8F5F4C6D2B7A1931 (wrapping arithmetic).
std::uint64_t goal_seed_of(std::uint64_t seed);

void add_motion_planner(pybind11::module_& module);

}  // namespace tarvensim_python::planner
