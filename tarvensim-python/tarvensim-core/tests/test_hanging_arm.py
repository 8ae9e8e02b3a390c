"""The right arm of MuJoCo's humanoid100 sample as it comes to hang free in some landings
(test_humanoid100.py): the state our humanoid had 6 s after one nudged start, its torso held
still at the pose it came to lie in. Shoulder1 and the elbow sit about 6 mrad into their soft
limits (solimplimit 0 .99 .01), so it swings on shoulder2 alone, against the shoulder's spring,
damped by the joint's 0.2. From that state it swings as MuJoCo 2.2.2 on the same file does,
under either solver; undamped, it keeps its amplitude: the soft limits neither add energy nor
take it. So an arm still swinging seconds after a landing is a damped pendulum, not a fault."""

import numpy as np
import pytest

import mujoco_stepper
import tarvensim
from tarvensim import vsd

DT = 0.005
DAMPING, ARMATURE = 0.2, 0.01  # the file's, of every arm joint


def arm_mjcf(damping: float, limited: bool) -> str:
    return f"""<mujoco><option timestep="{DT}"/><default>
  <default class="body"><geom type="capsule" condim="1" friction=".7" solimp=".9 .99 .003" solref=".015 1"/>
    <joint type="hinge" damping="{damping}" stiffness="1" armature="{ARMATURE}"
      limited="{str(limited).lower()}" solimplimit="0 .99 .01"/>
  </default></default>
<worldbody><body name="torso" pos="0 0 1" quat="-0.14008397 -0.27605018 0.52748358 -0.79115987" childclass="body">
  <body name="right_upper_arm" pos="0 -.17 .06">
    <joint name="right_shoulder1" axis="2 1 1" range="-85 60"/>
    <joint name="right_shoulder2" axis="0 -1 1" range="-85 60"/>
    <geom name="right_upper_arm" fromto="0 0 0 .16 -.16 -.16" size=".04 .16"/>
    <body name="right_lower_arm" pos=".18 -.18 -.18">
      <joint name="right_elbow" axis="0 -1 1" range="-90 50" stiffness="0"/>
      <geom name="right_lower_arm" fromto=".01 .01 .01 .17 .17 .17" size=".031"/>
      <body name="right_hand" pos=".18 .18 .18"><geom name="right_hand" type="sphere" size=".04"/></body>
    </body>
  </body>
</body></worldbody></mujoco>"""


# Shoulder1 6.6 mrad above its 60°, the elbow 6.0 mrad below its −90°, shoulder2 swinging.
START_Q = np.array([1.05340302, -0.5363028, -1.57637322], dtype=np.float32)
START_V = np.array([-4.99382615e-04, 7.81911612e-01, 1.27154868e-03], dtype=np.float32)
STEPS = 1600  # 8 s, some nine half swings
SWINGING = 1  # shoulder2's DOF


def our_swing(text, solver):
    world = vsd.from_str(text, "mjcf")
    world.simulate_option.solver_type = getattr(vsd.SolverType, solver)
    model = vsd.build(world)
    data = tarvensim.SceneData(model)
    data.set_dof_pos(START_Q, model)
    data.set_dof_vel(START_V)
    positions, velocities = [], []
    for _ in range(STEPS):
        model.step(data)
        positions.append(np.asarray(data.dof_pos, dtype=np.float64).reshape(-1))
        velocities.append(np.asarray(data.dof_vel, dtype=np.float64).reshape(-1))
    return np.array(positions), np.array(velocities)


def turns(positions, velocities):
    """(step, angle) of shoulder2 where its velocity changes sign."""
    v = velocities[:, SWINGING]
    steps = np.nonzero(v[1:] * v[:-1] < 0)[0] + 1
    return steps, positions[steps, SWINGING]


# (damping, limited): the file's arm, the same undamped, and the file's arm without limits,
# whose three joints all swing. Our turns lie within 6.3e-4 rad of MuJoCo's, at the same
# steps; without limits within 4e-7. At rest the soft limits sit 0.7 mrad apart from MuJoCo's
# (shoulder1 5.9 mrad deep against 6.6, the elbow 5.7 against 5.1): a limit row's regulariser
# scales with the row's own diagonal here and in MuJoCo with the diagonal at the model's
# reference pose, 2.1 and 0.40 times the rows' own in this pose.
CASES = [(DAMPING, True, 2e-3), (0.0, True, 2e-3), (DAMPING, False, 1e-5)]


@pytest.mark.skipif(mujoco_stepper.library() is None, reason="libmujoco is not installed")
@pytest.mark.parametrize("solver", ["PGS", "Newton"])
@pytest.mark.parametrize(("damping", "limited", "tolerance"), CASES)
def test_a_hanging_arm_swings_as_mujocos_on_the_same_file(damping, limited, tolerance, solver):
    text = arm_mjcf(damping, limited)
    ours = turns(*our_swing(text, solver))
    q, v = mujoco_stepper.trajectory(text, STEPS, START_Q, START_V)
    theirs = turns(q[1:], v[1:])
    print(f"damping {damping}, limited {limited}, {solver}: turns at {ours[1].round(4)}, "
          f"MuJoCo's at {theirs[1].round(4)}")
    assert len(ours[0]) == len(theirs[0]) >= 8
    assert np.abs(ours[0] - theirs[0]).max() <= 1
    np.testing.assert_allclose(ours[1], theirs[1], atol=tolerance)


def inertia_about_the_swinging_axis(model):
    """The arm's moment of inertia about shoulder2's axis, the elbow held, plus the joint's
    armature: Σ m·|a × (c − p)|² + aᵀ·R·I_c·Rᵀ·a over its links. Turning about that axis
    leaves it as it is, so it holds over the whole swing."""
    data = tarvensim.SceneData(model)
    data.set_dof_pos(START_Q, model)
    model.forward_kinematic(data)
    poses = np.asarray(model.get_link_poses(data), dtype=np.float64)
    rotations = np.asarray(model.get_link_rotation_mats(data), dtype=np.float64)
    upper = model.link_names.index("right_upper_arm")
    axis, pivot = rotations[upper] @ (np.array([0.0, -1.0, 1.0]) / np.sqrt(2.0)), poses[upper, :3]
    inertia = ARMATURE
    for link in model.links[upper:]:
        rotation = rotations[link.index]
        centre = poses[link.index, :3] + rotation @ np.asarray(link.center_of_mass, dtype=np.float64)
        xx, yy, zz, xy, xz, yz = np.asarray(link.get_inertia_override(data), dtype=np.float64).reshape(-1)
        about_centre = rotation @ np.array([[xx, xy, xz], [xy, yy, yz], [xz, yz, zz]]) @ rotation.T
        arm = np.cross(axis, centre - pivot)
        inertia += link.mass * arm @ arm + axis @ about_centre @ axis
    return inertia


@pytest.mark.parametrize("solver", ["PGS", "Newton"])
def test_soft_limits_keep_an_undamped_swings_energy_and_the_damping_takes_it_at_its_rate(solver):
    """At a turn the arm is still, so equal amplitudes from turn to turn are equal energies.
    Damped by b, the amplitude of a pendulum of inertia I falls as e^(−b·t / (2·I))."""
    undamped = np.abs(np.diff(turns(*our_swing(arm_mjcf(0.0, True), solver))[1]))
    steps, angles = turns(*our_swing(arm_mjcf(DAMPING, True), solver))
    damped = np.abs(np.diff(angles))
    # 0.373 kg·m²: each half swing (0.895 s) keeps e^(−0.268 · 0.895) = 0.787 of the one before.
    inertia = inertia_about_the_swinging_axis(tarvensim.load_mjcf_str(arm_mjcf(DAMPING, True)))
    # From the middle of one half swing to the middle of the next.
    half_swings = (steps[2:] - steps[:-2]) * DT / 2
    predicted = np.exp(-DAMPING * half_swings / (2.0 * inertia))
    print(f"{solver}: undamped amplitudes {undamped.round(4)}; damped {damped.round(4)}, each of the one before "
          f"{(damped[1:] / damped[:-1]).round(4)}, e^(−b·t/(2·I)) {predicted.round(4)} with I {inertia:.4f}")
    # Undamped 0.4725 rad from turn to turn, to 1e-4.
    np.testing.assert_allclose(undamped, undamped[0], atol=1e-3)
    # Damped, 0.785–0.788 of the one before against 0.787.
    np.testing.assert_allclose(damped[1:] / damped[:-1], predicted, rtol=0.01)
