"""The tables of forks made while another thread runs a batch call on 64 example
humanoids (used by test_fork_states.py and bench/fork_during_batch_calls.py): the batch,
the other thread's loop, and what a child finds."""

import pathlib

import numpy as np

import tarvensim

EXAMPLE_HUMANOID = pathlib.Path(__file__).resolve().parents[3] / "examples" / "humanoid.xml"
TORN = ("scene data was being stepped by another thread when this process was forked; "
        "reset it or write its state")


def humanoid_batch_positions():
    """The example humanoid, 64 worlds at rest, and two sets of positions (the worlds'
    own initial ones and, per world, those of a thrown humanoid a few steps on) with the
    link poses forward kinematics gives each."""
    model = tarvensim._load_model_from_mjcf_urdf_file(str(EXAMPLE_HUMANOID))
    data = tarvensim.SceneData(model, [64])
    thrown = tarvensim.SceneData(model, [64])
    thrown.set_dof_vel(np.random.default_rng(5).uniform(-2, 2, (64, model.num_dof_vel)).astype(np.float32))
    model.step_n(thrown, 10)
    positions = [data.dof_pos, thrown.dof_pos]
    poses = []
    for pos in positions:
        posed = tarvensim.SceneData(model, [64])
        posed.set_dof_pos(pos, model)
        tarvensim.forward_kinematic(model, posed)
        poses.append(model.get_link_poses(posed))
    return model, data, positions, poses


def loop_of(call, model, data, positions):
    """One round of the other thread's loop."""
    if call == "step_n":
        return lambda: model.step_n(data, 50)
    if call == "step_n, reset":
        return lambda: (model.step_n(data, 50), data.reset(model))

    def pose_both():
        for pos in positions:
            data.set_dof_pos(pos, model)
            tarvensim.forward_kinematic(model, data)
    return pose_both


def child_reads_steps_and_sets_options(call, model, data, poses):
    """What a child finds: ("torn", ...) when its first read raised the torn error (then
    reset), else ("whole", ...); whether the read worlds were consistent (every world at
    one step count, or the link poses of one set of positions); whether its own steps
    then leave every world alike and finite."""
    def read():
        if call == "forward_kinematic":
            found = model.get_link_poses(data)
            return any(np.array_equal(found, expected) for expected in poses)
        found = data.dof_pos
        return bool((found == found[0]).all())

    try:
        consistent = read()
        found = "whole"
    except RuntimeError as error:
        if str(error) != TORN:
            raise
        found = "torn"
        data.reset(model)
        consistent = read() if call != "forward_kinematic" else True
    model.step_n(data, 20)
    model.options.timestep = model.options.timestep
    after = data.dof_pos
    return (found, consistent, bool((after == after[0]).all() and np.isfinite(after).all()))
