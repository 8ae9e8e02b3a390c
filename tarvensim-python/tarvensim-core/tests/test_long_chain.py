"""Ropes of hundreds of hinged links, loaded from URDF or MJCF: 10 g links 2 cm apart, hinges
about y with damping 0.01, the first joint tilted and the rest at 0, hanging from the first
joint or standing on it. The joint-space inertia of such a chain spans n³ from the root to the
tip and is indefinite once rounded to single precision, so the chain's inertia is formed and
solved in double precision. An explicit step holds a mode of frequency ω only while ω·dt < 2,
and a hanging rope's fastest mode is stiff (about 740 rad/s for 400 links), so the ropes step
at 1 ms. A standing rope falls, and its tip whips: there the step gains energy in any explicit
engine (MuJoCo too). A hanging rope keeps its energy within 0.1 % (the largest change
measured is 0.070 %); a standing one gains no more than MuJoCo's figure plus 0.1 %.

Shorter ropes without a geom, a limit or an equality have no constraint row at all: their step
is the explicit one, the same under every solver and backend, and it follows MuJoCo 2.2.2 on
the same file."""

import re
from types import SimpleNamespace

import numpy as np
import pytest

import mujoco_stepper
import tarvensim
from sanitizers import sanitizer_runtime
from tarvensim import vsd

DT = 0.001
MASS = 0.01  # 10 g a link
SPACING = 0.02  # 2 cm apart
SPHERE_INERTIA = 4e-7  # 2/5 m r² of a 1 cm sphere
DAMPING = 0.01
G = 9.81


def joint_offset(standing: bool) -> str:
    return f"0 0 {SPACING if standing else -SPACING}"


def rope_urdf(links: int, tilt: float, standing: bool) -> str:
    """Each link's sphere at its joint, the first joint turned `tilt` rad about y."""
    i = SPHERE_INERTIA
    inertial = (
        f'<inertial><mass value="{MASS}"/>'
        f'<inertia ixx="{i}" iyy="{i}" izz="{i}" ixy="0" ixz="0" iyz="0"/></inertial>'
    )
    parts = ['<robot name="rope">', '<link name="world"/>']
    parts += [f'<link name="l{k}">{inertial}</link>' for k in range(links)]
    for k in range(links):
        parent = "world" if k == 0 else f"l{k - 1}"
        origin = f'<origin xyz="0 0 0" rpy="0 {tilt} 0"/>' if k == 0 else f'<origin xyz="{joint_offset(standing)}"/>'
        parts.append(
            f'<joint name="j{k}" type="continuous"><parent link="{parent}"/><child link="l{k}"/>'
            f'{origin}<axis xyz="0 1 0"/><dynamics damping="{DAMPING}"/></joint>'
        )
    parts.append("</robot>")
    return "\n".join(parts)


def rope_mjcf(links: int, tilt: float, standing: bool, damping: float = DAMPING) -> str:
    """The same rope as nested bodies."""
    i = SPHERE_INERTIA
    inertial = f'<inertial pos="0 0 0" mass="{MASS}" diaginertia="{i} {i} {i}"/>'
    parts = [f'<mujoco><compiler angle="radian"/><option timestep="{DT}"/><worldbody>']
    for k in range(links):
        frame = f'euler="0 {tilt} 0"' if k == 0 else f'pos="{joint_offset(standing)}"'
        parts.append(
            f'<body name="l{k}" {frame}>{inertial}<joint name="j{k}" type="hinge" axis="0 1 0" damping="{damping}"/>'
        )
    parts += ["</body>" * links, "</worldbody></mujoco>"]
    return "\n".join(parts)


def load_rope(tmp_path, source: str, links: int, tilt: float, standing: bool):
    if source == "mjcf":
        return tarvensim.load_mjcf_str(rope_mjcf(links, tilt, standing))
    if source == "mjcf, tip held":
        # An equality row holds the last joint at 0, so that every step solves a constraint:
        # the last link is a sphere turning on its own centre, and the rope moves as before.
        held = f'</worldbody><equality><joint joint1="j{links - 1}"/></equality></mujoco>'
        return tarvensim.load_mjcf_str(rope_mjcf(links, tilt, standing).replace("</worldbody></mujoco>", held))
    path = tmp_path / "rope.urdf"
    path.write_text(rope_urdf(links, tilt, standing))
    model = tarvensim._load_model_from_mjcf_urdf_file(str(path))
    model.options.timestep = DT
    return model


def rope_energy(data, tilt: float, standing: bool) -> float:
    """Kinetic plus potential energy of the spheres: link k turns at ω_k = Σ_{j ≤ k} q̇_j, at
    θ_k = tilt + Σ_{j ≤ k} q_j about y, and its sphere sits at joint k, at
    Σ_{i < k} s·d (sin θ_i, cos θ_i) in the x–z plane (s = 1 standing, −1 hanging)."""
    s = SPACING if standing else -SPACING
    theta = tilt + np.cumsum(np.asarray(data.dof_pos, dtype=np.float64))
    omega = np.cumsum(np.asarray(data.dof_vel, dtype=np.float64))

    def joints(values):  # joint k's value sums the links before it
        return np.concatenate(([0.0], np.cumsum(values)[:-1]))

    z = joints(s * np.cos(theta))
    vx, vz = joints(s * omega * np.cos(theta)), joints(-s * omega * np.sin(theta))
    kinetic = 0.5 * MASS * np.sum(vx * vx + vz * vz) + 0.5 * SPHERE_INERTIA * np.sum(omega * omega)
    return kinetic + MASS * G * np.sum(z)


# (source, links, tilt, standing, steps, MuJoCo's energy change, bound on joint speeds). The
# energy change is (E + damping work − E₀) over what the rope can release, E₀ less the energy
# of the rope hanging straight down; hanging, it stays within 0.1 %; standing, within 0.1 % plus
# the gain MuJoCo 2.2.2 makes on the same rope from URDF (its Euler step at 1 ms; it cannot read
# MJCF nested 400 deep, and the MJCF rows take the URDF's figure). MuJoCo's figures, at the
# last step, with its fastest joint: hanging at 0.3, 300 links +0.001 % (0.37 rad/s), 350
# −0.014 % (0.34), 400 −0.024 % (0.32), 450 −0.030 % (0.30); 400 at 1.0 +0.057 % (1.1);
# standing for 700 steps, 350 at 0.3 +4.5 % (9.2), 400 at 1.0 +0.70 % (3.6), 450 at 0.3 +3.5 %
# (9.9); standing 300 at 0.3 for 1,000 steps +227 % (33 rad/s), as its tip whips. This engine
# gives the same to the digits shown, but for the whip: +83 % (24 rad/s). The largest change
# of a hanging rope over its steps is 0.057 % to 0.070 %.
ROPES = [
    ("urdf", 300, 0.3, False, 1000, 0.00001, 2.0),
    ("urdf", 350, 0.3, False, 1000, -0.00014, 2.0),
    ("urdf", 400, 0.3, False, 1000, -0.00024, 2.0),
    ("urdf", 450, 0.3, False, 1000, -0.00030, 2.0),
    ("mjcf", 400, 1.0, False, 1000, 0.00057, 2.0),
    ("mjcf, tip held", 300, 0.3, False, 1000, 0.00001, 2.0),
    ("urdf", 350, 0.3, True, 700, 0.045, 20.0),
    ("urdf", 400, 1.0, True, 700, 0.0070, 20.0),
    ("urdf", 450, 0.3, True, 700, 0.035, 20.0),
    ("urdf", 300, 0.3, True, 1000, 2.27, 37.0),
]


@pytest.mark.parametrize(("source", "links", "tilt", "standing", "steps", "mujoco_change", "speed_bound"), ROPES)
def test_a_rope_keeps_its_energy(tmp_path, source, links, tilt, standing, steps, mujoco_change, speed_bound):
    model = load_rope(tmp_path, source, links, tilt, standing)
    assert model.num_dof_vel == links
    data = tarvensim.SceneData(model)
    e0 = rope_energy(data, tilt, standing)
    releasable = e0 + MASS * G * SPACING * links * (links - 1) / 2
    bound = 0.001 + (mujoco_change if standing else 0.0)
    damping_work = largest_change = fastest = 0.0
    for _ in range(steps):
        model.step(data)
        v = np.asarray(data.dof_vel, dtype=np.float64)
        assert np.isfinite(v).all()
        damping_work += DT * DAMPING * np.sum(v * v)
        change = (rope_energy(data, tilt, standing) + damping_work - e0) / releasable
        largest_change = max(largest_change, abs(change))
        fastest = max(fastest, np.abs(v).max())
    print(f"{links} links, tilt {tilt}, {'standing' if standing else 'hanging'}: energy change "
          f"{100 * change:+.3f} % (largest {100 * largest_change:.3f} %), fastest joint {fastest:.3f} rad/s")
    assert largest_change < bound
    assert fastest < speed_bound
    # It moved as a rope: the damping took work, and every sphere stays within the rope's
    # length of the pivot.
    assert damping_work > 0.0
    positions = np.asarray(model.get_link_poses(data))[..., :3].reshape(-1, 3)
    assert np.linalg.norm(positions, axis=1).max() <= SPACING * links


# (links, damping) of ropes hanging 0.3 rad off the vertical, 1,000 steps. Before the step
# without rows was shared, Newton solved these from v = (H + dt·D)⁻¹·(H·v + ...) through the
# single-precision inverse, which for 20 to 31 links is shifted to stay definite: it lost or
# gained up to a fifth of the energy in a second and ended up to 0.23 rad off.
FREE_ROPES = [(5, 0.0), (20, 0.0), (20, DAMPING), (30, 0.0), (31, DAMPING), (32, 0.0), (64, 0.0)]
SOLVERS = [(solver, backend) for solver in ("PGS", "Newton") for backend in ("dense", "sparse")]


@pytest.mark.skipif(mujoco_stepper.library() is None, reason="libmujoco is not installed")
@pytest.mark.parametrize(("links", "damping"), FREE_ROPES)
def test_a_rope_without_rows_steps_alike_under_every_solver_and_as_mujoco(monkeypatch, links, damping):
    text = rope_mjcf(links, 0.3, False, damping)
    steps = 1000
    q_mujoco, v_mujoco = mujoco_stepper.stepped_state(text, steps)
    releasable = MASS * G * SPACING * links * (links - 1) / 2
    e0 = rope_energy(SimpleNamespace(dof_pos=np.zeros(links), dof_vel=np.zeros(links)), 0.3, False)
    mujoco_change = rope_energy(SimpleNamespace(dof_pos=q_mujoco, dof_vel=v_mujoco), 0.3, False) - e0
    states = []
    for solver, backend in SOLVERS:
        monkeypatch.setenv("TARVENSIM_SOLVER_BACKEND", backend)
        world = vsd.from_str(text, "mjcf")
        world.simulate_option.solver_type = getattr(vsd.SolverType, solver)
        model = vsd.build(world)
        data = tarvensim.SceneData(model)
        model.step_n(data, steps)
        states.append((data.dof_pos.copy(), data.dof_vel.copy()))
    for q, v in states[1:]:
        np.testing.assert_array_equal(q, states[0][0])
        np.testing.assert_array_equal(v, states[0][1])
    q, v = (np.asarray(x, dtype=np.float64) for x in states[0])
    change = rope_energy(SimpleNamespace(dof_pos=q, dof_vel=v), 0.3, False) - e0
    off = np.abs(q - q_mujoco).max()
    print(f"{links} links, damping {damping}: {off:.2g} rad off MuJoCo; energy change {100 * change / releasable:+.4f} % "
          f"(MuJoCo {100 * mujoco_change / releasable:+.4f} %)")
    assert off < 1e-4
    assert abs(change - mujoco_change) <= 0.005 * abs(mujoco_change) + 1e-5 * releasable


def test_a_tree_whose_inertia_cannot_fit_in_memory_is_refused_before_the_step(run_python, tmp_path):
    """20000 hinged links need a dense 20000 × 20000 inertia (1.5 GiB in floats) and its
    double-precision factorisation: more than a process limited to 3 GiB may hold, so the
    step refuses at once, naming the tree, instead of failing an allocation midway."""
    if runtime := sanitizer_runtime():
        pytest.skip(f"{runtime} reserves its shadow memory (terabytes of address space) when the "
                    "process starts, past the address-space limit this test sets")
    path = tmp_path / "rope.xml"
    path.write_text(rope_mjcf(20000, 0.0, False))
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
    assert re.search(r"^the joint-space inertia of a 20000-DOF tree needs 14\.9 GiB$", done.stdout, re.M)


@pytest.mark.parametrize("share, steps", [(1.05, True), (0.95, False)])
def test_a_step_the_memory_check_lets_through_has_the_memory_it_needs(run_python, tmp_path, share, steps):
    """A 2000-link chain's first step needs 40 N² bytes (153 MiB) beyond what the process
    holds: with 5 % more address space left it steps, with 5 % less it is refused before
    it starts and the world is as it was."""
    if runtime := sanitizer_runtime():
        pytest.skip(f"{runtime} reserves its shadow memory past any address-space limit")
    path = tmp_path / "rope.xml"
    path.write_text(rope_mjcf(2000, 0.3, False))
    done = run_python(f"""
        import resource
        import numpy as np
        import tarvensim
        model = tarvensim._load_model_from_mjcf_urdf_file({str(path)!r})
        data = tarvensim.SceneData(model)
        before = data.dof_pos.copy()
        held = int(open("/proc/self/statm").read().split()[0]) * resource.getpagesize()
        wanted = held + int({share} * 40 * 2000**2)
        soft, hard = resource.getrlimit(resource.RLIMIT_AS)
        if soft != resource.RLIM_INFINITY and soft < wanted:  # only ever lowered
            print("skip: the inherited address-space limit is lower")
            raise SystemExit
        resource.setrlimit(resource.RLIMIT_AS, (wanted, hard))
        try:
            model.step(data)
            print("stepped", bool(np.isfinite(data.dof_pos).all()))
        except MemoryError as error:
            print("refused", bool(np.array_equal(data.dof_pos, before)), error)
    """)
    assert done.returncode == 0, done.stderr
    print(done.stdout)
    if done.stdout.startswith("skip"):
        pytest.skip(done.stdout.strip())
    if steps:
        assert done.stdout.startswith("stepped True")
    else:
        assert re.match(r"^refused True the joint-space inertia of a 2000-DOF tree needs 0\.1 GiB$", done.stdout)
