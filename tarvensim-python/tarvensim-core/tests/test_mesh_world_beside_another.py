"""A world of mesh hulls steps to the same bits beside another such world: its hulls'
support climbs start from answers a search keeps for itself, never from another world's."""

import numpy as np

import tarvensim
from hang_limit import hang_limit

STEPS = 160


def rocks(seed):
    """Two mesh rocks (the hulls of 60 random points on an ellipsoid, enough for their
    support queries to climb the hull's edges) dropped on a plane, the upper one onto the
    lower: hull–plane and hull–hull contacts."""
    rng = np.random.default_rng(seed)
    points = rng.normal(size=(60, 3))
    points = points / np.linalg.norm(points, axis=1, keepdims=True) * [0.12, 0.08, 0.06]
    vertex = " ".join(f"{v:.6f}" for v in points.ravel())
    return tarvensim.load_mjcf_str(f"""
<mujoco>
  <option timestep="0.004"/>
  <asset><mesh name="rock" vertex="{vertex}"/></asset>
  <worldbody>
    <geom type="plane" size="5 5 0.1"/>
    <body pos="0 0 0.1"><freejoint/><geom type="mesh" mesh="rock"/></body>
    <body pos="0.03 0.02 0.3" euler="20 35 10"><freejoint/><geom type="mesh" mesh="rock"/></body>
  </worldbody>
</mujoco>""")


def stepped(model, data, between=None, after=None):
    """The state after each step; `between()` runs before every step, `after()` after it."""
    states = []
    for _ in range(STEPS):
        if between is not None:
            between()
        model.step(data)
        states.append(data.dof_pos.tobytes() + data.dof_vel.tobytes())
        if after is not None:
            after()
    return states


def test_a_mesh_world_alone_steps_as_it_does_beside_another():
    with hang_limit(120):
        model, other = rocks(1), rocks(2)
        data = tarvensim.SceneData(model)
        pairs = set()

        def record():
            pairs.update((c.collider_index_a, c.collider_index_b) for c in data.low.get_contacts())

        alone = stepped(model, data, after=record)
        other_data = tarvensim.SceneData(other)
        assert alone == stepped(model, tarvensim.SceneData(model), between=lambda: other.step(other_data))
        # The upper rock came down onto the lower one: hull–hull contacts besides the plane's.
        assert {(1, 2), (2, 1)} & pairs, pairs
