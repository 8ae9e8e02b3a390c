"""A world steps to the same bits whatever the thread stepped before it: a step that
reuses what the thread worked out for an earlier one (a free body's inverted inertia,
the same from step to step while it keeps its orientation) gives what working it out
afresh gives. The fresh reference is the world stepped with another world's step
between each two of its own, so that nothing the thread kept is its own."""

import threading

import numpy as np
import pytest

import tarvensim
from hang_limit import hang_limit

STEPS = 160


def ball(z, damping=0.0):
    return tarvensim.load_mjcf_str(f"""
<mujoco>
  <option timestep="0.005"/>
  <worldbody>
    <geom type="plane" size="5 5 0.1"/>
    <body pos="0 0 {z}">
      <joint type="free" damping="{damping}"/>
      <geom type="sphere" size="0.1"/>
    </body>
  </worldbody>
</mujoco>""")


def box():
    """A heavier box resting on a plane: its contact rows take the inverted block, one
    unlike the ball's."""
    return tarvensim.load_mjcf_str("""
<mujoco>
  <option timestep="0.004"/>
  <worldbody>
    <geom type="plane" size="5 5 0.1"/>
    <body pos="0 0 0.1">
      <freejoint/>
      <geom type="box" size="0.3 0.2 0.1" pos="0.05 0 0" density="2500"/>
    </body>
  </worldbody>
</mujoco>""")


def state_of(data):
    return data.dof_pos.tobytes() + data.dof_vel.tobytes()


def stepped(model, data, steps, between=None, change=None):
    """The state after each step; `between()` runs before every step, `change(k)` after
    step k."""
    states = []
    for k in range(steps):
        if between is not None:
            between()
        model.step(data)
        states.append(state_of(data))
        if change is not None:
            change(k)
    return states


def fresh_reference(model, data, steps, change=None):
    other = box()
    other_data = tarvensim.SceneData(other)
    return stepped(model, data, steps, between=lambda: other.step(other_data), change=change)


@pytest.fixture(autouse=True)
def limited():
    with hang_limit(120):
        yield


@pytest.mark.parametrize(
    "z, damping",
    [(0.1, 0.0), (0.5, 0.0), (0.5, 0.3)],
    ids=["resting", "dropped (a contact appears)", "dropped, damped"],
)
def test_a_world_alone_steps_as_it_does_beside_another(z, damping):
    model = ball(z, damping)
    data = tarvensim.SceneData(model)
    alone = stepped(model, data, STEPS)
    assert alone == fresh_reference(model, tarvensim.SceneData(model), STEPS)
    # The dropped ball lies on the plane by the end of the run.
    assert data.dof_pos[2] == pytest.approx(0.1, abs=0.01)


def test_a_changed_timestep_is_worked_out_afresh():
    # The damping enters the inverted block as h·D: a new timestep makes a new block.
    def halve_at_the_middle(model):
        def change(k):
            if k == STEPS // 2:
                model.options.timestep = 0.0025
        return change

    first, second = ball(0.5, 0.3), ball(0.5, 0.3)
    alone = stepped(first, tarvensim.SceneData(first), STEPS, change=halve_at_the_middle(first))
    assert alone == fresh_reference(second, tarvensim.SceneData(second), STEPS, change=halve_at_the_middle(second))


def test_a_copied_world_goes_on_as_the_original():
    model = ball(0.5, 0.3)
    original = tarvensim.SceneData(model)
    model.step_n(original, STEPS // 2)
    copy = tarvensim.SceneData(model)
    copy.set_dof_pos(original.dof_pos, model)
    copy.set_dof_vel(original.dof_vel)
    on = stepped(model, original, STEPS // 2)
    assert stepped(model, copy, STEPS // 2) == on


def test_two_threads_stepping_copies_get_what_each_gets_alone():
    model, other = ball(0.5, 0.3), box()
    expected = {}
    for name, m, make in (("ball", model, tarvensim.SceneData), ("box", other, tarvensim.SceneData)):
        data = make(m)
        m.step_n(data, STEPS)
        expected[name] = state_of(data)
    results = {}

    def run(name, m, data):
        m.step_n(data, STEPS)
        results[name] = state_of(data)

    threads = [
        threading.Thread(target=run, args=("ball", model, tarvensim.SceneData(model))),
        threading.Thread(target=run, args=("box", other, tarvensim.SceneData(other))),
    ]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert results == expected
