"""Models whose joint-space inertia is singular (dependent joint axes): the step
regularises the singular pivot, warns once per model and goes on, the body moving
as its mass does."""

import numpy as np
import pytest

import tarvensim

DT = 0.002
G = 9.81
STEPS = 1000
WARNING = "joint-space inertia is singular at DOF {}: check the model for dependent joint axes or massless links"


def solver_text(solver):
    return '<custom><text name="solver_type" data="newton"/></custom>' if solver == "newton" else ""


# The floors whose top is z = 0: a plane, and a box whose face normal is exactly (0, 0, 1).
FLOORS = {"plane": '<geom type="plane" size="5 5 0.1"/>', "box": '<geom type="box" size="5 5 0.1" pos="0 0 -0.1"/>'}


def four_slides(solver, floor=None):
    """A unit box on slides along x, y, z and x + y: the fourth axis is the sum of the first two."""
    ground = FLOORS[floor] if floor else ""
    return f"""
<mujoco>
  <option timestep="{DT}"/>
  {solver_text(solver)}
  <worldbody>
    {ground}
    <body name="box" pos="0 0 {0.5 if floor else 0}">
      <joint name="x" type="slide" axis="1 0 0"/>
      <joint name="y" type="slide" axis="0 1 0"/>
      <joint name="z" type="slide" axis="0 0 1"/>
      <joint name="xy" type="slide" axis="1 1 0"/>
      <geom type="box" size="0.1 0.1 0.1" mass="1"/>
    </body>
  </worldbody>
</mujoco>
"""


def coaxial_hinges(solver):
    """A unit ball on a vertical slide that also turns on two hinges about the same axis."""
    return f"""
<mujoco>
  <option timestep="{DT}"/>
  {solver_text(solver)}
  <worldbody>
    <body name="ball">
      <joint name="z" type="slide" axis="0 0 1"/>
      <joint name="first" type="hinge" axis="0 1 0"/>
      <joint name="second" type="hinge" axis="0 1 0"/>
      <geom type="sphere" size="0.1" mass="1"/>
    </body>
  </worldbody>
</mujoco>
"""


# (model, its DOF of height, the DOF the warning names)
CASES = {"four_slides": (four_slides, 2, 0), "coaxial_hinges": (coaxial_hinges, 0, 1)}


def free_fall_height(steps):
    """The semi-implicit Euler integrator's fall from rest: v_n = −g·dt·n, z_n = Σ dt·v_k."""
    return -G * DT * DT * steps * (steps + 1) / 2


@pytest.mark.parametrize("solver", ["default", "newton"])
@pytest.mark.parametrize("case", CASES)
def test_a_singular_inertia_falls_as_its_mass_and_warns_once(run_python, case, solver):
    build, height_dof, warned_dof = CASES[case]
    process = run_python(f"""
        import numpy as np
        import tarvensim
        model = tarvensim.load_mjcf_str({build(solver)!r})
        data = tarvensim.SceneData(model)
        for _ in range({STEPS}):
            model.step(data)
            assert np.isfinite(data.dof_pos).all() and np.isfinite(data.dof_vel).all()
        # A second world of the same model does not warn again.
        model.step_n(tarvensim.SceneData(model, [2]), 3)
        print(repr(float(data.dof_pos[{height_dof}])), repr(float(data.dof_vel[{height_dof}])))
    """)
    assert process.returncode == 0, process.stderr
    height, speed = map(float, process.stdout.split())
    assert height == pytest.approx(free_fall_height(STEPS), rel=0.01)
    assert speed == pytest.approx(-G * DT * STEPS, rel=0.01)
    assert process.stderr.count(WARNING.format(warned_dof)) == 1, process.stderr
    assert process.stderr.count("joint-space inertia is singular") == 1, process.stderr


def test_the_box_matches_the_reference_fall_after_100_steps():
    """The box after 100 steps of 0.002 s: z = −0.198 (also what MuJoCo 2.2.2 gives)."""
    model = tarvensim.load_mjcf_str(four_slides("default"))
    data = tarvensim.SceneData(model)
    model.step_n(data, 100)
    assert data.dof_pos[2] == pytest.approx(-0.198, abs=5e-4)


@pytest.mark.parametrize("floor", FLOORS)
@pytest.mark.parametrize("solver", ["default", "newton"])
def test_a_box_on_dependent_slides_comes_to_rest_on_the_floor(solver, floor):
    """Dropped 0.4 m onto a floor, the box stops on its face and stays there. On a flat face its
    four contacts' rows are identical and leave the dependent direction (x + y against the
    x + y slide) to the raised pivot alone: Newton's single-precision factor met a pivot that
    rounding took below zero, stopped, and the box fell through the floor at its impact speed."""
    model = tarvensim.load_mjcf_str(four_slides(solver, floor=floor))
    data = tarvensim.SceneData(model)
    model.step_n(data, 1500)
    # The box's height is the z slide plus its start height (the x + y slide has no z part).
    assert 0.5 + data.dof_pos[2] == pytest.approx(0.1, abs=5e-3)
    assert np.abs(model.get_link_linear_velocities(data)).max() < 1e-2


@pytest.mark.parametrize("solver", ["default", "newton"])
def test_a_singular_model_whose_state_ran_away_is_reported_unstable_not_faulted(solver):
    model = tarvensim.load_mjcf_str(four_slides(solver))
    data = tarvensim.SceneData(model)
    model.step(data)
    vel = data.dof_vel
    vel[1] = np.inf
    data.low.dof_velocities = vel  # the checked setters refuse what no step can use
    with pytest.raises(RuntimeError) as caught:
        model.step(data)
    assert str(caught.value).startswith("world 0 is unstable after step 2: DOF ")
