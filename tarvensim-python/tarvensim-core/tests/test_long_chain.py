"""A rope of hundreds of hinged links, loaded from URDF or MJCF: its joint-space inertia is
too ill-conditioned for single precision, so its factorisation falls back to double
precision. An explicit step holds a mode of frequency ω only while ω·dt < 2, and a hanging
rope's fastest mode is stiff (about 740 rad/s for 400 links of 2 cm, so that at the default
0.01 s the rope diverges within a hundred steps even in exact arithmetic). At 1 ms the rope
steps a thousand steps with finite state, keeps its energy and swings."""

import re

import numpy as np
import pytest

import tarvensim

DT = 0.001
STEPS = 1000
MASS = 0.01  # 10 g a link
SPACING = 0.02  # 2 cm apart
SPHERE_INERTIA = 4e-7  # 2/5 m r² of a 1 cm sphere
G = 9.81


def rope_urdf(links: int, tilt: float) -> str:
    """Hinges about x, each link's sphere at its joint, the first joint tilted `tilt` rad."""
    i = SPHERE_INERTIA
    inertial = (
        f'<inertial><mass value="{MASS}"/>'
        f'<inertia ixx="{i}" iyy="{i}" izz="{i}" ixy="0" ixz="0" iyz="0"/></inertial>'
    )
    parts = ['<robot name="rope">', '<link name="world"/>']
    parts += [f'<link name="l{k}">{inertial}</link>' for k in range(links)]
    for k in range(links):
        parent = "world" if k == 0 else f"l{k - 1}"
        origin = f'<origin xyz="0 0 0" rpy="{tilt} 0 0"/>' if k == 0 else f'<origin xyz="0 0 -{SPACING}"/>'
        parts.append(
            f'<joint name="j{k}" type="continuous"><parent link="{parent}"/><child link="l{k}"/>'
            f'{origin}<axis xyz="1 0 0"/></joint>'
        )
    parts.append("</robot>")
    return "\n".join(parts)


def rope_mjcf(links: int, tilt: float) -> str:
    """The same rope as nested bodies."""
    i = SPHERE_INERTIA
    inertial = f'<inertial pos="0 0 0" mass="{MASS}" diaginertia="{i} {i} {i}"/>'
    parts = [f'<mujoco><compiler angle="radian"/><option timestep="{DT}"/><worldbody>']
    for k in range(links):
        frame = f'euler="{tilt} 0 0"' if k == 0 else f'pos="0 0 -{SPACING}"'
        parts.append(f'<body name="l{k}" {frame}>{inertial}<joint name="j{k}" type="hinge" axis="1 0 0"/>')
    parts += ["</body>" * links, "</worldbody></mujoco>"]
    return "\n".join(parts)


def load_rope(tmp_path, source: str, links: int, tilt: float):
    if source == "mjcf":
        return tarvensim.load_mjcf_str(rope_mjcf(links, tilt))
    path = tmp_path / "rope.urdf"
    path.write_text(rope_urdf(links, tilt))
    model = tarvensim._load_model_from_mjcf_urdf_file(str(path))
    model.options.timestep = DT
    return model


def rope_energy(data, tilt: float) -> tuple[float, float]:
    """(kinetic, potential) of the spheres: link k turns at ω_k = Σ_{j ≤ k} q̇_j, at
    θ_k = tilt + Σ_{j ≤ k} q_j off the vertical, and its sphere sits at joint k, at
    Σ_{i < k} d (sin θ_i, −cos θ_i) in the y–z plane."""
    theta = tilt + np.cumsum(np.asarray(data.dof_pos, dtype=np.float64))
    omega = np.cumsum(np.asarray(data.dof_vel, dtype=np.float64))
    # Joint k's position and velocity sum the links before it.
    y = np.concatenate(([0.0], np.cumsum(SPACING * np.sin(theta))[:-1]))
    z = np.concatenate(([0.0], np.cumsum(-SPACING * np.cos(theta))[:-1]))
    vy = np.concatenate(([0.0], np.cumsum(SPACING * omega * np.cos(theta))[:-1]))
    vz = np.concatenate(([0.0], np.cumsum(SPACING * omega * np.sin(theta))[:-1]))
    kinetic = 0.5 * MASS * np.sum(vy * vy + vz * vz) + 0.5 * SPHERE_INERTIA * np.sum(omega * omega)
    return kinetic, MASS * G * np.sum(z)


@pytest.mark.parametrize(("source", "links", "tilt"), [("urdf", 400, 0.3), ("mjcf", 300, 1.0)])
def test_a_rope_steps_a_thousand_steps_keeping_its_energy(tmp_path, source, links, tilt):
    model = load_rope(tmp_path, source, links, tilt)
    assert model.num_dof_vel == links
    data = tarvensim.SceneData(model)
    e0 = sum(rope_energy(data, tilt))
    # What the tilt stored: the energy above the rope hanging straight down.
    stored = e0 + MASS * G * SPACING * links * (links - 1) / 2
    largest_drift = largest_kinetic = 0.0
    for _ in range(STEPS // 10):
        model.step_n(data, 10)
        kinetic, potential = rope_energy(data, tilt)
        largest_drift = max(largest_drift, abs(kinetic + potential - e0))
        largest_kinetic = max(largest_kinetic, kinetic)
    assert np.isfinite(data.dof_pos).all()
    assert np.isfinite(data.dof_vel).all()
    assert largest_drift < 0.02 * stored
    assert largest_kinetic > 0.25 * stored  # it swung: the tilt's energy went into motion
    # Every sphere stays within the rope's length of the pivot.
    positions = np.asarray(model.get_link_poses(data))[..., :3].reshape(-1, 3)
    assert np.linalg.norm(positions, axis=1).max() <= SPACING * links


def test_a_tree_whose_inertia_cannot_fit_in_memory_is_refused_before_the_step(run_python, tmp_path):
    """20000 hinged links need a dense 20000 × 20000 inertia (1.5 GiB in floats) and its
    double-precision factorisation: more than a process limited to 3 GiB may hold, so the
    step refuses at once, naming the tree, instead of failing an allocation midway."""
    path = tmp_path / "rope.xml"
    path.write_text(rope_mjcf(20000, 0.0))
    done = run_python(f"""
        import resource, time
        resource.setrlimit(resource.RLIMIT_AS, (3 << 30, resource.getrlimit(resource.RLIMIT_AS)[1]))
        import tarvensim
        model = tarvensim._load_model_from_mjcf_urdf_file({str(path)!r})
        data = tarvensim.SceneData(model)
        began = time.perf_counter()
        try:
            model.step(data)
        except MemoryError as error:
            print(f"refused after {{time.perf_counter() - began:.3f}} s")
            print(error)
    """)
    assert done.returncode == 0, done.stderr
    print(done.stdout)
    assert re.search(r"^the joint-space inertia of a 20000-DOF tree needs 7\.5 GiB$", done.stdout, re.M)
