"""A step that leaves a world's DoF positions or velocities non-finite raises
RuntimeError naming the world, after every other world has taken its steps."""

import numpy as np
import pytest

import tarvensim
from conftest import REPO_ROOT, STONE_VZ

BATCH = 8
# The stone's first DoF: a free body's step spreads a non-finite speed over all six.
STONE_DOF = 4


def unstable(world, step, dof, more=0):
    text = f"world {world} is unstable after step {step}: DOF {dof} is not finite"
    return text + (f" and {more} more worlds" if more else "")


def moving_velocities(model, n):
    """Distinct finite starting speeds, so that a world stepped is told from one left alone."""
    return np.linspace(-1, 1, n * model.num_dof_vel, dtype=np.float32).reshape(n, model.num_dof_vel)


def batch_with_nan_stones(model, worlds, value=np.nan):
    """A batch of BATCH worlds moving; the stones of `worlds` get `value` as vertical speed
    (written through the low-level data: the checked setters refuse what no step can use)."""
    vel = moving_velocities(model, BATCH)
    vel[list(worlds), STONE_VZ] = value
    data = tarvensim.SceneData(model, [BATCH])
    data.low.dof_velocities = vel
    return data


def stepped_reference(model, steps):
    """The same batch with every world finite, after `steps` steps."""
    data = tarvensim.SceneData(model, [BATCH])
    data.set_dof_vel(moving_velocities(model, BATCH))
    model.step_n(data, steps)
    return data


def raised(call):
    with pytest.raises(RuntimeError) as caught:
        call()
    return str(caught.value)


@pytest.mark.parametrize("value", [np.nan, np.inf, -np.inf])
@pytest.mark.parametrize("step", [lambda m, d: m.step(d), lambda m, d: tarvensim.step(m, d),
                                  lambda m, d: m.step_n(d, 1)], ids=["method", "function", "step_n"])
def test_one_world_with_a_non_finite_speed_raises_on_its_next_step(pendulum, value, step):
    data = tarvensim.SceneData(pendulum)
    pendulum.step(data)
    vel = data.dof_vel
    vel[STONE_VZ] = value
    data.low.dof_velocities = vel
    assert raised(lambda: step(pendulum, data)) == unstable(0, 2, STONE_DOF)
    # The state stays as the step left it, and the next step raises again.
    assert not np.isfinite(data.dof_vel[STONE_VZ])
    assert raised(lambda: pendulum.step(data)) == unstable(0, 3, STONE_DOF)


@pytest.fixture(scope="module")
def example_humanoid():
    """The humanoid of examples/, standing on a floor: its spun-up state reaches the contact solve."""
    return tarvensim._load_model_from_mjcf_urdf_file(str(REPO_ROOT / "examples" / "humanoid.xml"))


# Spun up to huge speeds, the humanoids' links turn by thousands of radians a step,
# so their velocity products are taken implicitly and hold the speeds at the order
# they were given. Explicitly they blew the state up within a few steps, and between
# about 2e9 and 2e10 rad/s the example humanoid's speeds after one step were near
# 4e18, finite, and the next step's contact solve overflowed. At 1e18 the squares
# leave the float range and the world is reported unstable; the example humanoid is
# taken at 2e18, as at 1e18 its worlds are held from most starts within 1.5e-5 of it
# and reported from the others (14 and 2 of 16). Held, the motion is still
# chaotic: the speeds after 50 steps change with the rounding of the step, and over 60
# starts within 6e-5 of each speed below they reach 1.1–6.6 times it at the median and
# up to 97 times it (the humanoid at 1e10 rad/s), against the 1e9 times of a blow-up.
@pytest.mark.parametrize("model, speed", [
    *[("humanoid", speed) for speed in [1e6, 1e9, 1e10, 1e11, 1e12, 1e18]],
    *[("example_humanoid", speed) for speed in [1e6, 1e9, 2e9, 1e10, 2e10, 3e10, 1e12, 2e18]],
])
def test_a_world_spun_up_to_huge_finite_speeds_is_held_or_reported_unstable(request, model, speed):
    """Every DOF of the humanoid at a huge speed: the speeds stay finite and of the
    order given, or the world is reported unstable, never a fault of a later step."""
    humanoid = request.getfixturevalue(model)
    data = tarvensim.SceneData(humanoid)
    humanoid.step(data)
    data.set_dof_vel(np.full(humanoid.num_dof_vel, speed, dtype=np.float32))
    if speed >= 1e18:
        with pytest.raises(RuntimeError, match=r"^world 0 is unstable after step \d+: DOF \d+ is not finite$"):
            humanoid.step_n(data, 50)
        return
    humanoid.step_n(data, 50)
    assert np.isfinite(data.dof_pos).all() and np.abs(data.dof_vel).max() < 100 * speed


def test_a_finite_world_steps_without_error(pendulum):
    data = tarvensim.SceneData(pendulum, [BATCH])
    data.set_dof_vel(moving_velocities(pendulum, BATCH))
    assert pendulum.step_n(data, 50) is None
    assert np.isfinite(data.dof_pos).all() and np.isfinite(data.dof_vel).all()


def test_in_a_batch_the_unstable_world_is_named_and_the_others_step(pendulum):
    data = batch_with_nan_stones(pendulum, [3])
    assert raised(lambda: pendulum.step(data)) == unstable(3, 1, STONE_DOF)
    reference = stepped_reference(pendulum, 1)
    others = [w for w in range(BATCH) if w != 3]
    assert np.array_equal(data.dof_pos[others], reference.dof_pos[others])
    assert np.array_equal(data.dof_vel[others], reference.dof_vel[others])
    assert np.isfinite(data.dof_pos[others]).all() and np.isfinite(data.dof_vel[others]).all()
    assert np.isnan(data.dof_vel[3, STONE_VZ])


def test_several_unstable_worlds_name_the_first_and_count_the_others(pendulum):
    data = batch_with_nan_stones(pendulum, [6, 3, 5])
    assert raised(lambda: tarvensim.step(pendulum, data)) == unstable(3, 1, STONE_DOF, more=2)
    reference = stepped_reference(pendulum, 1)
    assert np.array_equal(data.dof_pos[[0, 1, 2, 4, 7]], reference.dof_pos[[0, 1, 2, 4, 7]])


@pytest.mark.parametrize("view, text", [
    (lambda d: d[5], unstable(5, 1, STONE_DOF)),
    (lambda d: d[tarvensim.DisjointIndices([6, 1, 5])], unstable(5, 1, STONE_DOF, more=1)),
    (lambda d: d[np.arange(BATCH) >= 4], unstable(5, 1, STONE_DOF, more=1)),
], ids=["one world", "listed", "mask"])
def test_a_view_names_worlds_by_their_index_in_the_batch(pendulum, view, text):
    data = batch_with_nan_stones(pendulum, [2, 5, 6])
    assert raised(lambda: pendulum.step(view(data))) == text


def test_step_n_stops_an_unstable_world_at_the_step_it_became_non_finite(pendulum):
    # A finite but huge speed carries the stone's height past 1.8e19, where its
    # square overflows, after some steps: find the first step that raises one step
    # at a time, on world 2 of a batch alone.
    alone = batch_with_nan_stones(pendulum, [2], value=1e19)[2]
    steps = 0
    while True:
        steps += 1
        assert steps < 1000, "the stone never left the finite floats"
        try:
            pendulum.step(alone)
        except RuntimeError as error:
            first_text = str(error)
            break
    assert steps > 1
    dof = int(first_text.rsplit("DOF ", 1)[1].split()[0])
    assert first_text == unstable(2, steps, dof)

    data = batch_with_nan_stones(pendulum, [2], value=1e19)
    assert raised(lambda: pendulum.step_n(data, steps + 10)) == unstable(2, steps, dof)
    # World 2 stopped where it became unstable; the others took every step.
    assert np.array_equal(data.dof_pos[2], alone.dof_pos, equal_nan=True)
    assert np.array_equal(data.dof_vel[2], alone.dof_vel, equal_nan=True)
    reference = stepped_reference(pendulum, steps + 10)
    others = [w for w in range(BATCH) if w != 2]
    assert np.array_equal(data.dof_pos[others], reference.dof_pos[others])
    assert np.array_equal(data.dof_vel[others], reference.dof_vel[others])
