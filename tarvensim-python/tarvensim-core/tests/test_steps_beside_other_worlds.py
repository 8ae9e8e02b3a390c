"""A world steps to the same bits whatever the thread stepped before it: a step that
reuses what the thread worked out for an earlier one (a free body's inverted inertia,
the same from step to step while it keeps its orientation; the islanded system and its
view while its islands and its rows' shape stay) gives what working it out afresh gives.
The fresh reference is the world stepped with another world's step between each two of
its own, so that nothing the thread kept is its own."""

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


def two_balls():
    """A ball dropped onto another resting on the plane: two islands, then one."""
    return tarvensim.load_mjcf_str("""
<mujoco>
  <option timestep="0.005"/>
  <worldbody>
    <geom type="plane" size="5 5 0.1"/>
    <body pos="0 0 0.1">
      <freejoint/>
      <geom type="sphere" size="0.1"/>
    </body>
    <body pos="0.03 0 0.45">
      <freejoint/>
      <geom type="sphere" size="0.1"/>
    </body>
  </worldbody>
</mujoco>""")


def hinged_pair():
    """A free box with a hinged arm, dropped tilted: its contacts move from one link to
    the other, rows of one articulation over other DOFs."""
    return tarvensim.load_mjcf_str("""
<mujoco>
  <option timestep="0.004"/>
  <worldbody>
    <geom type="plane" size="5 5 0.1"/>
    <body pos="0 0 0.4" euler="0 20 10">
      <freejoint/>
      <geom type="box" size="0.2 0.1 0.05"/>
      <body pos="0.25 0 0">
        <joint type="hinge" axis="0 1 0" damping="0.1"/>
        <geom type="capsule" fromto="0 0 0 0.3 0 0" size="0.04"/>
      </body>
    </body>
  </worldbody>
</mujoco>""")


def thrown_up(model, data):
    """The resting ball thrown up: its contact goes, then comes back."""
    velocities = np.array(data.dof_vel, dtype=np.float32).reshape(-1)
    velocities[2] = 1.5
    data.set_dof_vel(velocities)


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


def heights(states, data, coordinate):
    """Position coordinate `coordinate` after each step (a state starts with the positions)."""
    count = np.asarray(data.dof_pos).size
    return np.array([np.frombuffer(state[: 4 * count], dtype=np.float32)[coordinate] for state in states])


def rises_and_lands(z):
    return z.max() > 0.15 and z[-1] == pytest.approx(0.1, abs=0.01)


def lands_on_the_lower_ball(z):
    # The upper ball's centre one diameter above the lower's: the two touch.
    return z.min() < 0.32 and z[0] > 0.4


def lands(z):
    return z[0] > 0.35 and z[-1] < 0.25


@pytest.mark.parametrize(
    "make, start, coordinate, happened",
    [
        (lambda: ball(0.1), thrown_up, 2, rises_and_lands),
        (two_balls, None, 9, lands_on_the_lower_ball),
        (hinged_pair, None, 2, lands),
    ],
    ids=["a contact goes and comes back", "a body joins an island", "contacts move between links"],
)
def test_a_world_whose_contacts_change_steps_as_it_does_beside_another(make, start, coordinate, happened):
    model = make()
    data, fresh = tarvensim.SceneData(model), tarvensim.SceneData(model)
    if start is not None:
        start(model, data)
        start(model, fresh)
    alone = stepped(model, data, STEPS)
    assert alone == fresh_reference(model, fresh, STEPS)
    assert happened(heights(alone, data, coordinate))


def test_contacts_turned_off_and_on_are_worked_out_afresh():
    def toggle_contacts(model):
        def change(k):
            if k in (STEPS // 3, 2 * STEPS // 3):
                model.options.disable_contacts = not model.options.disable_contacts
        return change

    first, second = ball(0.1), ball(0.1)
    alone = stepped(first, tarvensim.SceneData(first), STEPS, change=toggle_contacts(first))
    assert alone == fresh_reference(second, tarvensim.SceneData(second), STEPS, change=toggle_contacts(second))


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


def ball_beside_a_wall():
    """A ball resting on the plane beside a box of the world: while it rests, its bounds
    and the bounding tree are those of the step before."""
    return tarvensim.load_mjcf_str("""
<mujoco>
  <option timestep="0.005"/>
  <worldbody>
    <geom type="plane" size="5 5 0.1"/>
    <geom type="box" pos="0.5 0 0.1" size="0.1 0.3 0.1"/>
    <body pos="0 0 0.1">
      <freejoint/>
      <geom type="sphere" size="0.1"/>
    </body>
  </worldbody>
</mujoco>""")


def test_a_resting_body_moved_between_steps_is_bounded_afresh():
    # Moved into the wall (2 cm deep), then by one bit of its height: each move is a
    # new transform, whose bounds the next step places again.
    def move(model, data):
        def change(k):
            if k not in (STEPS // 3, 2 * STEPS // 3):
                return
            pos = np.array(data.dof_pos, dtype=np.float32).reshape(-1)
            if k == STEPS // 3:
                pos[0] = np.float32(0.32)
            else:
                pos[2] = np.nextafter(pos[2], np.float32(1.0))
            data.set_dof_pos(pos, model)
        return change

    model = ball_beside_a_wall()
    data, fresh = tarvensim.SceneData(model), tarvensim.SceneData(model)
    alone = stepped(model, data, STEPS, change=move(model, data))
    assert alone == fresh_reference(model, fresh, STEPS, change=move(model, fresh))
    x = heights(alone, data, 0)
    # At rest before the move; the wall's contact pushes the ball back out after it.
    assert x[STEPS // 3] == 0.0 and x[STEPS // 3 + 1] < 0.32 and x[-1] < 0.31
