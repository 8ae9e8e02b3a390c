"""Real robots that hit something: a humanoid with two five-finger hands falling onto
its floor, and an arm whose convex hulls overlap across its joints, in free fall and
dropped onto a plane. They step without fault or instability with bounded speeds, and
the arm comes to rest on the plane.

What ended them was not the contact solve but the unconstrained step: contacts and
the falling body whip light links (fingers of a few grams, links pushed apart by
hulls overlapping by centimetres) to tens or hundreds of rad/s, and velocity-product
terms (Coriolis, centrifugal, gyroscopic) taken explicitly then add more speed every
step than the last, with no row in the island. The light chain below shows it
without any contact; such articulations now have their velocity products taken
implicitly."""

import numpy as np
import pytest

import tarvensim
from conftest import REPO_ROOT
from tarvensim import vsd

REAL_ROBOTS = REPO_ROOT.parent / "shared/real-robots"
HUMANOID = REAL_ROBOTS / "unitree_ros/robots/h1_2_description/h1_2.xml"
BRAVO7 = REAL_ROBOTS / "example-robot-data/robots/bravo7_description/urdf"
ARMS = [BRAVO7 / "bravo7_no_ee.urdf", BRAVO7 / "bravo7_gripper.urdf"]
STEPS = 2000
SPEED_LIMIT = 75.0
RESTING_LINK_SPEED = 0.1
# MuJoCo 2.2.2 steps the humanoid's file with a worst joint speed of about 830 rad/s
# (a thumb; bench/landing_mujoco.py prints it); half as much again is allowed.
HUMANOID_WORST_JOINT_SPEED = 1.5 * 830.0


def present(path):
    if not path.exists():
        pytest.skip(f"the real robots are not there: {path} (../shared/real-robots beside the repository)")
    return path


def build(world, solver):
    if solver == "newton":
        world.simulate_option.solver_type = vsd.SolverType.Newton
    return vsd.build(world)


def humanoid(solver):
    """The file as loaded ("own_settings"), or through the draft with a solver chosen."""
    path = str(present(HUMANOID))
    if solver == "own_settings":
        return tarvensim._load_model_from_mjcf_urdf_file(path)
    world = vsd._from_mjcf_urdf_file(path)
    world.simulate_option.solver_type = vsd.SolverType.PGS if solver == "default" else vsd.SolverType.Newton
    return vsd.build(world)


def settled_speed(model, data):
    return np.linalg.norm(model.get_link_linear_velocities(data), axis=1).max()


# Three light links on hinges about z, x and z, started at 50 rad/s without gravity:
# the exact motion trades speed between the joints and stays below 200 rad/s (MuJoCo's
# RK4 on the same model peaks at 173). Explicit velocity products made it diverge:
# step 294 here, 309 in MuJoCo 2.2.2's Euler step.
LIGHT_CHAIN = """<mujoco><option timestep="0.002" gravity="0 0 0"/><worldbody>
  <body><joint type="hinge" axis="0 0 1"/><inertial pos=".02 0 0" mass=".004" diaginertia="7e-7 7e-7 2e-7"/>
    <body pos=".03 0 0"><joint type="hinge" axis="1 0 0"/><inertial pos="0 .02 0" mass=".004" diaginertia="7e-7 2e-7 7e-7"/>
      <body pos="0 .03 0"><joint type="hinge" axis="0 0 1"/><inertial pos=".02 0 0" mass=".004" diaginertia="7e-7 7e-7 2e-7"/></body>
    </body>
  </body></worldbody></mujoco>"""


def test_a_light_chain_coasting_keeps_bounded_speeds():
    model = tarvensim.load_mjcf_str(LIGHT_CHAIN)
    data = tarvensim.SceneData(model)
    data.set_dof_vel(np.array([50.0, 50.0, -50.0], dtype=np.float32))
    for step in range(1, STEPS + 1):
        model.step(data)
        assert np.abs(data.dof_vel).max() < 200.0, f"step {step}: {np.asarray(data.dof_vel)}"


# The humanoid falls from its initial pose with zero controls: its hands hit its
# legs and the floor and its 2–6 g finger links are whipped to hundreds of rad/s;
# their coupled proximal and intermediate joints diverged in the unconstrained step
# (step 459 under its own settings). With the velocity products implicit it lands
# under every solver: no fault and no instability error (either raises from the
# step), a finite state and its worst joint well below the bound. Its rest is not
# asked: no joint of the file has damping, friction or a drive, so the fallen robot's
# fingers swing on as free pendulums for seconds after the 4 s (MuJoCo 2.2.2 on the
# same file takes 10 s to rest: bench/landing_mujoco.py --steps N). That the landing
# only takes energy out is the test after.
@pytest.mark.parametrize("solver", ["own_settings", "default", "newton"])
def test_the_humanoid_with_hands_lands_finite_with_its_joint_speeds_bounded(solver):
    model = humanoid(solver)
    data = tarvensim.SceneData(model)
    worst = 0.0
    for step in range(1, STEPS + 1):
        model.step(data)
        v = np.asarray(data.dof_vel)
        assert np.isfinite(v).all() and np.isfinite(data.dof_pos).all(), f"step {step}"
        worst = max(worst, np.abs(v[6:]).max())
    assert worst < HUMANOID_WORST_JOINT_SPEED


# The arm starts folded with its hulls up to 18 cm inside each other (across a
# joint and beyond its neighbours); their contacts push the links apart, and at the
# URDF's time step of 0.01 s explicit velocity products then diverged with few or no
# rows left (MuJoCo 2.2.2 diverges on the same arm at that step too). The push is the
# contacts' position correction, erp·depth/h = 0.2 · 0.18 m / 0.01 s ≈ 3.6 m/s at the
# deepest overlap: with the solver's last step applied the gripper's fingers leave at
# up to 59 rad/s at step 22, then stay below 20 rad/s.
@pytest.mark.parametrize("solver", ["default", "newton"])
@pytest.mark.parametrize("ground", [False, True], ids=["free_fall", "on_the_plane"])
@pytest.mark.parametrize("path", ARMS, ids=[path.stem for path in ARMS])
def test_an_arm_with_overlapping_hulls_stays_bounded(path, ground, solver):
    world = vsd._from_mjcf_urdf_file(str(present(path)))
    if ground:
        world.add_ground_plane(-0.5)
    model = build(world, solver)
    data = tarvensim.SceneData(model)
    last_second = round(1.0 / model.options.timestep)
    settled = 0.0
    for step in range(1, STEPS + 1):
        model.step(data)
        v = np.asarray(data.dof_vel)
        assert np.isfinite(v).all() and np.isfinite(data.dof_pos).all(), f"step {step}"
        # Joints and the base's turning.
        assert np.abs(v[3:]).max() < SPEED_LIMIT, f"step {step}: {v}"
        if ground and step > STEPS - last_second:
            settled = max(settled, settled_speed(model, data))
    if ground:
        assert settled < RESTING_LINK_SPEED


def mechanical_energy(model, data):
    """Kinetic plus gravitational energy of the links (gravity along z, zero at z = 0):
    Σ ½·m·|v_c|² + ½·ωᵀ·R·I_c·Rᵀ·ω − m·g_z·z_c over the links' centres of mass."""
    inertias = np.asarray(model.low.link_inertias).reshape(-1, 10)
    # A link lowered to several (a floating base) carries its mass on the last of them.
    inertias = inertias[[m.index + m.num - 1 for m in model.low.link_low_maps]]
    poses = np.asarray(model.get_link_poses(data))
    rotations = np.asarray(model.get_link_rotation_mats(data)).reshape(-1, 3, 3)
    v = np.asarray(model.get_link_linear_velocities(data))
    w = np.asarray(model.get_link_angular_velocities(data))
    gravity = float(model.options.gravity[2])
    kinetic = potential = 0.0
    for link, (mass, *rest) in enumerate(inertias):
        if mass <= 0.0:
            continue
        centre = rotations[link] @ (np.asarray(rest[0:3]) / mass)
        xx, yy, zz, xy, xz, yz = rest[3:9]
        inertia = rotations[link] @ np.array([[xx, xy, xz], [xy, yy, yz], [xz, yz, zz]]) @ rotations[link].T
        v_centre = v[link] + np.cross(w[link], centre)
        kinetic += 0.5 * mass * v_centre @ v_centre + 0.5 * w[link] @ inertia @ w[link]
        potential -= mass * gravity * (poses[link, 2] + centre[2])
    return kinetic, potential


# Whatever pose it ends in, the landing only takes energy out: contacts and limits
# never add to the mechanical energy (1 % is allowed), and the kinetic energy left at
# the end is a trace of what was dissipated. The fall is chaotic: most falls have come to
# rest by the last step (below 2e-5 of the dissipated energy left), but some fall late and
# are still settling. Under Newton, 4 of 60 starts (the file's, 11 with one velocity moved
# by 1e-7, 48 with all moved by N(0, 1e-3)) ended with 2e-4 to 1.5e-3 of it left, none of
# 24 under PGS; the file's start, followed on, was at rest (3e-7) by step 4,600. So every
# start is held to 1e-2, and the median of the file's start and four nudged by 1e-7 to 1e-4.
LANDING_STARTS = 5


def nudged_start(data, start):
    """The file's state (start 0), or its velocity on DOF start − 1 moved by ±1e-7."""
    if start == 0:
        return
    velocities = np.array(data.dof_vel, dtype=np.float32).reshape(-1)
    velocities[(start - 1) % velocities.size] += np.float32(1e-7 if start % 2 else -1e-7)
    data.set_dof_vel(velocities)


@pytest.mark.parametrize("solver", ["own_settings", "default", "newton"])
def test_the_landing_humanoid_only_loses_energy(solver):
    left = []
    for start_index in range(LANDING_STARTS):
        model = humanoid(solver)
        data = tarvensim.SceneData(model)
        model.forward_kinematic(data)
        nudged_start(data, start_index)
        kinetic, potential = mechanical_energy(model, data)
        start = kinetic + potential
        for step in range(1, STEPS + 1):
            model.step(data)
            if step % 10 == 0:
                kinetic, potential = mechanical_energy(model, data)
                assert kinetic + potential < start * 1.01, (
                    f"start {start_index}, step {step}: {kinetic + potential} J from {start} J")
        dissipated = start - (kinetic + potential)
        assert dissipated > 0.5 * start, f"start {start_index}"
        left.append(kinetic / dissipated)
    print(f"{solver}: kinetic energy left of the dissipated, by start:", [f"{x:.1e}" for x in left])
    assert max(left) < 1e-2
    assert np.median(left) < 1e-4
