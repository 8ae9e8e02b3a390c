/*
 * Builds the Python help texts for stepping and kinematics at compile time from shared fragments.
 * Each text is a signature line, a description, an Args section and a Raises section, joined in
 * that order. Descriptions end without a newline and the Args pieces bring the blank lines around
 * themselves, so a new fragment must keep that convention. The texts quote limits and messages
 * that `stepping.cpp` produces, so a change there has to be repeated here.
 */
#pragma once

// The docstrings of step, step_n and forward_kinematic: the SceneModel methods and the
// module's functions of the same names share their descriptions and their Raises.

#include "binding_kit/joined_text.hpp"

namespace tarvensim_python::model::stepping_docs {

// The 0.05 ms is `kUnlockedWork` (50e-6 s) in `stepping.cpp`. A single world whose last step took
// 0.03 ms therefore keeps the lock, while two such worlds let it go, since `worth_unlocking`
// accepts any view of more than one world.
inline constexpr char kStepDescription[] =
    "Advances every world of `data` by one time step, in parallel for a batch.\n\n"
    "A batch, or one world whose last step took 0.05 ms or more, steps without the\n"
    "interpreter lock, so other Python threads run meanwhile; another thread that touches\n"
    "`data` then gets RuntimeError \"scene data is in use by a step on another thread\", and\n"
    "one that changes the model (its options, report flags or cameras) RuntimeError \"scene\n"
    "model is in use by a step or forward_kinematic on another thread\".";

// The world number is the index in the whole cell, not the position in the selection: a view
// holding only world 3 still reports world 3. The suffix counts the others, so three unstable
// worlds give "and 2 more worlds".
inline constexpr char kStepRaises[] =
    "Raises:\n"
    "    RuntimeError: the step left a world with a non-finite DoF position or velocity;\n"
    "        raised after every world has stepped, it names the first such world: \"world 3\n"
    "        is unstable after step 5: DOF 2 is not finite\", with \" and 2 more worlds\" when\n"
    "        others are too (the DOF named is the first non-finite velocity, else the first\n"
    "        DOF of the joint of the first non-finite position). Also when a call on another\n"
    "        thread uses `data` without the lock: \"scene data is in use by a step on another\n"
    "        thread\".\n"
    "    ValueError: `data` was made from another model: \"scene data belongs to another\n"
    "        SceneModel\".";

// Rounds are used only for n above 1, and not when the pace of an earlier call shows that all n
// steps fit in the longest round; such a short call runs in one go, and a signal waits for its
// end. The signal's exception wins because `run_steps` throws it before it looks at the unstable
// worlds.
inline constexpr char kStepNDescription[] =
    "Advances every world of `data` by n time steps in one call.\n\n"
    "A world that a step leaves with a non-finite DoF position or velocity stops at that\n"
    "step, its state kept for inspection; the others take all n steps, then RuntimeError\n"
    "names the first such world as `step` does. Each world ends bit for bit as when\n"
    "stepped alone, however the call was split.\n\n"
    "It runs without the interpreter lock (a single step of one world as `step` does), so\n"
    "other Python threads run meanwhile; another thread that touches `data` then gets\n"
    "RuntimeError \"scene data is in use by a step on another thread\", and one that changes\n"
    "the model (its options, report flags or cameras) RuntimeError \"scene model is in use\n"
    "by a step or forward_kinematic on another thread\".\n\n"
    "On the main thread the worlds step in rounds (every world ten or so steps per round,\n"
    "a round about 10 to 40 ms) and, when a signal came, its handlers run between two\n"
    "rounds (the lock is taken back only then, so a busy Python thread does not slow the\n"
    "call): when one raises, the call stops there, every world at the same step count k,\n"
    "and raises it; the data is whole and a later call goes on from step k. A signal's\n"
    "exception wins over the unstable-world error. A handler may read `data` meanwhile;\n"
    "writing or stepping it, or changing the model, gets RuntimeError \"scene data is being\n"
    "stepped by this thread (from a signal handler)\", and the call goes on.\n\n"
    "Another view of the same batch (`data[1]` while `data[0]` steps) is not stepped at\n"
    "once: RuntimeError \"another view of the same batch is being stepped\".";

// The k in the message is below n, because handlers are run only while steps remain. The limit
// 4294967295 is the largest 32-bit unsigned value, checked after the model match and before any
// world is stepped, so data of another model with too large an n gets the model error.
inline constexpr char kStepNRaises[] =
    "Raises:\n"
    "    KeyboardInterrupt: Ctrl-C between two rounds: \"interrupted after {k} of {n} steps\".\n"
    "    RuntimeError: a step left a world with a non-finite DoF position or velocity, named\n"
    "        as by `step` once the other worlds have taken all n steps (\"world 3 is unstable\n"
    "        after step 5: DOF 2 is not finite\"); or a call on another thread uses `data`\n"
    "        without the lock: \"scene data is in use by a step on another thread\"; or\n"
    "        another view of the same batch is being stepped.\n"
    "    ValueError: n is above 4294967295 (\"n must be <= 4294967295, got 4294967296\"), or\n"
    "        `data` was made from another model: \"scene data belongs to another SceneModel\".\n"
    "    OverflowError: n is negative: \"n must be >= 0, got -1\".";

// A batch here means two or more selected worlds; `forward_kinematic` keeps the lock for a single
// one.
inline constexpr char kForwardKinematicDescription[] =
    "Updates the world poses of all links and bodies from the DoF positions.\n\n"
    "A batch is updated without the interpreter lock, so other Python threads run\n"
    "meanwhile; another thread that touches `data` then gets RuntimeError \"scene data is\n"
    "in use by forward_kinematic on another thread\", and one that changes the model (its\n"
    "options, report flags or cameras) RuntimeError \"scene model is in use by a step or\n"
    "forward_kinematic on another thread\".";

// No non-finite error is listed, since `forward_kinematic` collects no unstable worlds. The model
// match is tested before the cell is taken for writing, so the ValueError comes first when both
// apply.
inline constexpr char kForwardKinematicRaises[] =
    "Raises:\n"
    "    RuntimeError: a call on another thread uses `data` without the lock: \"scene data\n"
    "        is in use by a step on another thread\".\n"
    "    ValueError: `data` was made from another model: \"scene data belongs to another\n"
    "        SceneModel\".";

/// The methods' docstrings.
inline constexpr auto kStepMethod = binding_kit::joined_text(
    "step($self, data)\n", kStepDescription,
    "\n\nArgs:\n    data (SceneData): the worlds to advance, made from this model.\n\n", kStepRaises);
// The range given for `n` must match the limit in `check_step_count`; 0 is accepted and steps
// nothing, though the model match is still checked.
inline constexpr auto kStepNMethod = binding_kit::joined_text(
    "step_n($self, data, n)\n", kStepNDescription,
    "\n\nArgs:\n    data (SceneData): the worlds to advance, made from this model.\n"
    "    n (int): the number of steps, 0 to 4294967295.\n\n",
    kStepNRaises);
inline constexpr auto kForwardKinematicMethod = binding_kit::joined_text(
    "forward_kinematic($self, data)\n", kForwardKinematicDescription,
    "\n\nArgs:\n    data (SceneData): the worlds to update, made from this model.\n\n", kForwardKinematicRaises);

/// The module functions' docstrings.
inline constexpr auto kStepFunction = binding_kit::joined_text(
    "step(model, data)\n", kStepDescription,
    "\n\nArgs:\n    model (SceneModel): the model the data was made from.\n"
    "    data (SceneData): the worlds to advance.\n\n",
    kStepRaises);
// Differs from the method's text only in the signature and Args, where `model` takes the place of
// `$self`.
inline constexpr auto kForwardKinematicFunction = binding_kit::joined_text(
    "forward_kinematic(model, data)\n", kForwardKinematicDescription,
    "\n\nArgs:\n    model (SceneModel): the model the data was made from.\n"
    "    data (SceneData): the worlds to update.\n\n",
    kForwardKinematicRaises);

}  // namespace tarvensim_python::model::stepping_docs
