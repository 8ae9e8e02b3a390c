"""Starts beside a model's own, for a chaotic run whose figures are taken over several nearby
starts: its initial state with one starting velocity nudged."""

import numpy as np

import tarvensim


def nudged_data(model, nudge):
    """The model's initial data, with `nudge` = (DOF, change) added to that DOF's starting
    velocity unless it is None."""
    data = tarvensim.SceneData(model)
    if nudge is not None:
        dof, change = nudge
        velocities = np.array(data.dof_vel, dtype=np.float32).reshape(-1)
        velocities[dof] += np.float32(change)
        data.set_dof_vel(velocities)
    return data
