"""step, step_n and forward_kinematic over one world, batches and views."""

import functools
import hashlib
import inspect
import pathlib
import textwrap

import numpy as np
import pytest

import tarvensim
from conftest import REPO_ROOT, STONE_VZ, STONE_Z

G = 9.81
DT = 0.01


def stone_height_after(steps, z0=5.0):
    # Semi-implicit Euler from rest: v_k = -g·dt·k, z_n = z0 − g·dt²·n(n+1)/2.
    return z0 - G * DT * DT * steps * (steps + 1) / 2


def test_free_fall_of_the_stone(pendulum):
    data = tarvensim.SceneData(pendulum)
    assert pendulum.step_n(data, 100) is None
    assert data.dof_pos[STONE_Z] == pytest.approx(stone_height_after(100), abs=1e-3)
    # After one simulated second the stone falls at g: vz = −g·t (DoF velocity z of the stone).
    assert data.dof_vel[STONE_VZ] == pytest.approx(-G * 1.0, rel=1e-4)
    # Close to the continuous law z0 − g·t²/2, off by the integrator's g·dt·t/2.
    assert abs(data.dof_pos[STONE_Z] - (5.0 - G / 2)) <= G * DT / 2 + 1e-3


def test_step_functions_agree(pendulum):
    a, b, c = (tarvensim.SceneData(pendulum, [2]) for _ in range(3))
    for data in (a, b, c):
        data.set_dof_vel(np.linspace(-1, 1, pendulum.num_dof_vel, dtype=np.float32))
    for _ in range(3):
        assert tarvensim.step(pendulum, a) is None
        pendulum.step(b)
    pendulum.step_n(c, 3)
    assert np.array_equal(a.dof_pos, b.dof_pos) and np.array_equal(a.dof_pos, c.dof_pos)
    assert np.array_equal(a.dof_vel, c.dof_vel)


@pytest.mark.parametrize(
    "call",
    [
        lambda m, d: m.step(d),
        lambda m, d: m.step(data=d),
        lambda m, d: tarvensim.SceneModel.step(m, d),
        lambda m, d: tarvensim.SceneModel.step(m, data=d),
        lambda m, d: m.step(*[d], **{}),
        lambda m, d: functools.partial(m.step, d)(),
    ],
    ids=["positional", "keyword", "unbound", "unbound keyword", "unpacked", "partial"],
)
def test_every_form_of_a_step_call_takes_one_step(pendulum, call):
    # The usual call skips pybind11's dispatch, the others go through it: the same step.
    stepped, reference = tarvensim.SceneData(pendulum), tarvensim.SceneData(pendulum)
    for data in (stepped, reference):
        data.set_dof_vel(np.linspace(-1, 1, pendulum.num_dof_vel, dtype=np.float32))
    for _ in range(3):
        assert call(pendulum, stepped) is None
    pendulum.step_n(reference, 3)
    assert np.array_equal(stepped.dof_pos, reference.dof_pos)
    assert np.array_equal(stepped.dof_vel, reference.dof_vel)


def test_the_usual_step_call_keeps_the_records_of_its_method(pendulum):
    # What the type-stub generator and pydoc read, through the class and a bound method.
    for method in (tarvensim.SceneModel.step, pendulum.step):
        assert tarvensim._overload_signatures(method) == ["(self: handle, data: handle) -> None"]
        assert method.__name__ == "step" and method.__doc__.startswith("step($self, data)\n")
    assert pendulum.step.__self__ is pendulum


def test_step_n_zero_changes_nothing(pendulum):
    data = tarvensim.SceneData(pendulum, [2])
    before = data.dof_pos
    pendulum.step_n(data, 0)
    assert np.array_equal(data.dof_pos, before)


def test_a_view_steps_only_its_worlds(pendulum):
    data = tarvensim.SceneData(pendulum, [4])
    pendulum.step_n(data[[True, False, True, False]], 10)
    pendulum.step(data[3])
    heights = data.dof_pos[:, STONE_Z]
    assert heights[0] == heights[2] == pytest.approx(stone_height_after(10), abs=1e-4)
    assert heights[1] == 5.0
    assert heights[3] == pytest.approx(stone_height_after(1), abs=1e-5)


def test_a_batch_of_one_world_steps_like_one_world(pendulum):
    one, batch = tarvensim.SceneData(pendulum), tarvensim.SceneData(pendulum, [1])
    for data in (one, batch):
        pendulum.step_n(data, 4)
        pendulum.step(data)
        pendulum.forward_kinematic(data)
    assert np.array_equal(one.dof_pos, batch.dof_pos[0])
    assert np.array_equal(pendulum.get_link_states(one), pendulum.get_link_states(batch)[0])


@pytest.mark.parametrize("batch", [None, [3]])
def test_step_count_beyond_u32_steps_nothing(pendulum, batch):
    data = tarvensim.SceneData(pendulum) if batch is None else tarvensim.SceneData(pendulum, batch)
    before = data.dof_pos
    with pytest.raises(ValueError, match="^n must be <= 4294967295, got 4294967296$"):
        pendulum.step_n(data, 2**32)
    assert np.array_equal(data.dof_pos, before)
    pendulum.step(data)  # the writer flag was released


@pytest.mark.parametrize(
    "call, error, text",
    [
        (lambda m, d: m.step_n(d, -1), OverflowError, "n must be >= 0, got -1"),
        (lambda m, d: m.step_n(d, 1.5), TypeError, "argument 'n': 'float' object cannot be interpreted as an integer"),
        (lambda m, d: m.step_n(d, "3"), TypeError, "argument 'n': 'str' object cannot be interpreted as an integer"),
        (lambda m, d: m.step(3), TypeError, "argument 'data': 'int' object cannot be converted to 'SceneData'"),
        (lambda m, d: tarvensim.step(d, m), TypeError,
         "argument 'model': 'SceneData' object cannot be converted to 'SceneModel'"),
        (lambda m, d: tarvensim.forward_kinematic(tarvensim.load_mjcf_str("<mujoco/>"), d), ValueError,
         "scene data belongs to another SceneModel"),
    ],
)
def test_argument_errors(pendulum, call, error, text):
    data = tarvensim.SceneData(pendulum)
    with pytest.raises(error) as caught:
        call(pendulum, data)
    assert str(caught.value) == text


def test_forward_kinematic_poses_links_without_stepping(pendulum):
    data = tarvensim.SceneData(pendulum)
    stone = pendulum.get_link_index("stone")
    pos = pendulum.compute_init_dof_pos()
    pos[STONE_Z] = 2.5
    data.set_dof_pos(pos, pendulum)
    tarvensim.forward_kinematic(pendulum, data)
    assert pendulum.get_link_poses(data, [stone])[0, 2] == 2.5
    assert np.array_equal(data.dof_pos, pos)


def test_batch_of_1024_worlds_equals_each_world_alone(humanoid):
    rng = np.random.default_rng(7)
    n = 1024
    vel = rng.uniform(-2, 2, (n, humanoid.num_dof_vel)).astype(np.float32)
    ctrl = rng.uniform(-0.4, 0.4, (n, humanoid.num_actuators)).astype(np.float32)
    batch = tarvensim.SceneData(humanoid, [n])
    batch.set_dof_vel(vel)
    batch.actuator_ctrls = ctrl
    humanoid.step_n(batch, 2)
    humanoid.step(batch)
    for i in range(n):
        alone = tarvensim.SceneData(humanoid)
        alone.set_dof_vel(vel[i])
        alone.actuator_ctrls = ctrl[i]
        humanoid.step_n(alone, 3)
        assert np.array_equal(alone.dof_pos, batch.dof_pos[i]), i
        assert np.array_equal(alone.dof_vel, batch.dof_vel[i]), i


BOX_PILE = REPO_ROOT / "testdata" / "mjcf" / "box_pile_200.xml"
PILE_WORLDS, PILE_STEPS = 3, 40


@pytest.fixture(scope="module")
def box_pile():
    return tarvensim._load_model_from_mjcf_urdf_file(str(BOX_PILE))


def pile_velocities(model):
    # Every world of the pile starts moving differently, so that the worlds a thread
    # steps one after another differ in their contacts and broad-phase cells.
    rng = np.random.default_rng(11)
    return rng.uniform(-0.5, 0.5, (PILE_WORLDS, model.num_dof_vel)).astype(np.float32)


def pile_batch_trajectory(model):
    """(dof_pos, dof_vel) of the whole batch after every step."""
    batch = tarvensim.SceneData(model, [PILE_WORLDS])
    batch.set_dof_vel(pile_velocities(model))
    states = []
    for _ in range(PILE_STEPS):
        model.step(batch)
        states.append((batch.dof_pos.copy(), batch.dof_vel.copy()))
    return states


def trajectory_digest(states):
    digest = hashlib.sha256()
    for pos, vel in states:
        digest.update(pos.tobytes())
        digest.update(vel.tobytes())
    return digest.hexdigest()


def test_batch_of_box_piles_equals_each_pile_alone(box_pile):
    # Hundreds of contacts per step: the candidate pairs, and so the solve, must come
    # in an order fixed by the world's own state, whatever the thread stepped before.
    batch = pile_batch_trajectory(box_pile)
    for world, vel in enumerate(pile_velocities(box_pile)):
        alone = tarvensim.SceneData(box_pile)
        alone.set_dof_vel(vel)
        for step, (pos, batch_vel) in enumerate(batch):
            box_pile.step(alone)
            assert np.array_equal(alone.dof_pos, pos[world]), (world, step)
            assert np.array_equal(alone.dof_vel, batch_vel[world]), (world, step)


@pytest.mark.parametrize("threads", [1, 2, 15])
def test_box_pile_batch_is_the_same_for_any_thread_count(box_pile, run_python, threads):
    child = textwrap.dedent(
        f"""
        import hashlib
        import numpy as np
        import tarvensim
        PILE_WORLDS, PILE_STEPS = {PILE_WORLDS}, {PILE_STEPS}
        """
    )
    for helper in (pile_velocities, pile_batch_trajectory, trajectory_digest):
        child += inspect.getsource(helper)
    child += textwrap.dedent(
        f"""
        tarvensim.init_thread_pool(num_threads={threads})
        model = tarvensim._load_model_from_mjcf_urdf_file({str(BOX_PILE)!r})
        print(trajectory_digest(pile_batch_trajectory(model)))
        """
    )
    result = run_python(child)
    assert result.returncode == 0, result.stderr
    assert result.stdout.strip() == trajectory_digest(pile_batch_trajectory(box_pile))


# Twelve stacks of four boxes, apart on a floor: each stack an island, and together
# enough rows that a step solves its islands on the pool, inside the batch's own work.
SEPARATE_STACKS = (
    '<mujoco><worldbody><geom type="plane" size="10 10 0.1"/>'
    + "".join(
        f'<body pos="{i % 4} {i // 4} {0.1 + 0.2 * j}"><freejoint/><geom type="box" size="0.1 0.1 0.1"/></body>'
        for i in range(12)
        for j in range(4)
    )
    + "</worldbody></mujoco>"
)

STACK_BATCHES = """
import threading
import numpy as np, tarvensim
tarvensim.init_thread_pool(num_threads=3)
model = tarvensim.load_mjcf_str({mjcf!r})
worlds, steps = 16, 60
vel = np.random.default_rng(3).uniform(-0.3, 0.3, (worlds, model.num_dof_vel)).astype(np.float32)

def batch():
    data = tarvensim.SceneData(model, [worlds])
    data.set_dof_vel(vel)
    return data

main = batch()
model.step_n(main, steps)
other = batch()
view = other[tarvensim.DisjointIndices(list(range(worlds))[::-1])]
thread = threading.Thread(target=model.step_n, args=(view, steps))
thread.start()
thread.join()
for i in (0, 7, 15):
    alone = tarvensim.SceneData(model)
    alone.set_dof_vel(vel[i])
    model.step_n(alone, steps)
    print(i, np.array_equal(alone.dof_pos, main.dof_pos[i]), np.array_equal(alone.dof_vel, main.dof_vel[i]),
          np.array_equal(alone.dof_pos, other.dof_pos[i]), np.array_equal(alone.dof_vel, other.dof_vel[i]))
"""


def test_batch_whose_steps_solve_on_the_pool_equals_each_world_alone(run_python):
    # Sixteen worlds on three workers: every worker's share of the batch is handed out
    # world by world, and a worker waiting for its islands' pieces may be given more of
    # the batch meanwhile. In rounds on the main thread, and in one call on another
    # thread through a reversed view.
    result = run_python(STACK_BATCHES.format(mjcf=SEPARATE_STACKS))
    assert result.returncode == 0, result.stderr
    assert result.stdout.split() == [w for i in (0, 7, 15) for w in (str(i), "True", "True", "True", "True")]


# MuJoCo's humanoid sample (Debian's libmujoco-samples, a test-only reference) stands on a
# floor: it falls and lands within 300 steps, and the dense contact solve runs from the
# first touch on.
MUJOCO_HUMANOID = pathlib.Path("/usr/share/mujoco/model/humanoid/humanoid.xml")


def world_digest(model, steps=300):
    """Digest of one world's (dof_pos, dof_vel) after every step."""
    data = tarvensim.SceneData(model)
    states = []
    for _ in range(steps):
        model.step(data)
        states.append((data.dof_pos.copy(), data.dof_vel.copy()))
    return trajectory_digest(states)


def leaning_rope_mjcf(links):
    """A rope of `links` 10 g hinged links 2 cm apart, standing 0.3 rad off the vertical, so that
    it falls: one chain whose joint-space inertia is factorised in blocks of rows over packets."""
    link = '<inertial pos="0 0 0" mass="0.01" diaginertia="1e-7 1e-7 1e-7"/><joint type="hinge" axis="0 1 0"/>'
    bodies = ['<body euler="0 0.3 0">' + link] + ['<body pos="0 0 0.02">' + link] * (links - 1)
    return ('<mujoco><compiler angle="radian"/><option timestep="0.001"/><worldbody>' + "".join(bodies)
            + "</body>" * links + "</worldbody></mujoco>")


@pytest.mark.parametrize("model, digest", [
    pytest.param(f"tarvensim._load_model_from_mjcf_urdf_file({str(MUJOCO_HUMANOID)!r})", "world_digest(model)",
                 marks=pytest.mark.skipif(not MUJOCO_HUMANOID.exists(), reason="libmujoco-samples is not installed")),
    (f"tarvensim._load_model_from_mjcf_urdf_file({str(BOX_PILE)!r})",
     "trajectory_digest(pile_batch_trajectory(model))"),
    ("tarvensim.load_mjcf_str(leaning_rope_mjcf(300))", "world_digest(model, steps=10)"),
], ids=["humanoid", "box pile", "rope of 300 links"])
def test_results_are_the_same_on_every_kernel_width(run_python, model, digest):
    # Kernels compiled for AVX2, and a few for AVX-512, run where the processor has them;
    # TARVEN_SIMD=avx2 keeps to AVX2 at most and TARVEN_SIMD=baseline to the baseline kernels,
    # as on processors without them. The results must not differ.
    child = textwrap.dedent(
        f"""
        import hashlib
        import numpy as np
        import tarvensim
        PILE_WORLDS, PILE_STEPS = {PILE_WORLDS}, {PILE_STEPS}
        """
    )
    for helper in (pile_velocities, pile_batch_trajectory, trajectory_digest, world_digest, leaning_rope_mjcf):
        child += inspect.getsource(helper)
    child += f"model = {model}\nprint({digest})\n"
    digests = [run_python(child, env=env) for env in ({}, {"TARVEN_SIMD": "avx2"}, {"TARVEN_SIMD": "baseline"})]
    for result in digests:
        assert result.returncode == 0, result.stderr
    assert digests[0].stdout == digests[1].stdout == digests[2].stdout
