"""SceneData: batches, views, state getters and setters, reset, and their errors."""

import numpy as np
import pytest

import tarvensim
from conftest import BALL, STONE_Z
from element_scene import scene  # noqa: F401  (fixture)


def test_shapes_of_one_world_and_of_batches(humanoid):
    for batch, shape in [(None, ()), ([4], (4,)), ([0], (0,)), ((3,), (3,))]:
        data = tarvensim.SceneData(humanoid) if batch is None else tarvensim.SceneData(humanoid, batch)
        assert data.shape == shape and data.ndim == len(shape)
        for values, width in [(data.dof_pos, 10), (data.dof_vel, 9), (data.actuator_ctrls, 3)]:
            assert values.dtype == np.float32 and values.shape == shape + (width,)
    assert np.array_equal(tarvensim.SceneData(humanoid, [2]).dof_pos, np.tile(humanoid.compute_init_dof_pos(), (2, 1)))


@pytest.mark.parametrize(
    "batch, error, text",
    [
        ([2, 3], TypeError, "currently the dim of batch must be 0 or 1."),
        ("4", TypeError, "batch: expected list[int], got str"),
        (None, TypeError, "batch: expected list[int], got NoneType"),
        ([-1], OverflowError, "batch[0] must be >= 0, got -1"),
    ],
)
def test_batch_errors(humanoid, batch, error, text):
    with pytest.raises(error) as caught:
        tarvensim.SceneData(humanoid, batch)
    assert str(caught.value) == text


def test_model_must_be_a_scene_model():
    with pytest.raises(TypeError, match="^argument 'model': 'int' object cannot be converted to 'SceneModel'$"):
        tarvensim.SceneData(3)


def test_huge_batch_is_a_memory_error(humanoid):
    with pytest.raises(MemoryError):
        tarvensim.SceneData(humanoid, [2**62])


def test_views_share_the_worlds(humanoid):
    data = tarvensim.SceneData(humanoid, [4])
    one = data[1]
    assert one.shape == () and data.get(1).shape == ()
    row = humanoid.compute_init_dof_pos()
    row[7:] = [0.1, 0.2, 0.3]
    one.set_dof_pos(row, humanoid)
    assert np.array_equal(data.dof_pos[1], row)
    assert not np.array_equal(data.dof_pos[0], row)

    # Mask positions holding True, then an index into that selection.
    picked = data[np.array([True, False, True, False])]
    assert picked.shape == (2,)
    picked[1].set_dof_vel(np.arange(9, dtype=np.float32))
    assert np.array_equal(data.dof_vel[2], np.arange(9, dtype=np.float32))
    assert np.array_equal(data[[False, True, True, False]].dof_pos, data.dof_pos[[1, 2]])


INDEX_KINDS = ("; a SceneData index is an int >= 0, a bool mask (a list or array of bools, one per world) or "
               "tarvensim.DisjointIndices(indices) for a list of worlds")


@pytest.mark.parametrize(
    "batch, index, error, text",
    [
        ([4], -1, IndexError, "index must be >= 0, got -1"),
        ([4], np.int64(-3), IndexError, "index must be >= 0, got -3"),
        ([4], 2**70, IndexError, f"index out of bounds: the len is 4 but the index is {2**70}"),
        ([4], slice(0, 2), TypeError, "invalid index type: slice" + INDEX_KINDS),
        ([4], "1", TypeError, "invalid index type: str" + INDEX_KINDS),
        ([4], [1, 2], TypeError, "invalid index type: list" + INDEX_KINDS),
        ([4], np.array(1), TypeError, "invalid index type: numpy.ndarray of int64" + INDEX_KINDS),
        (None, 0, IndexError, "cannot index a non-batched SceneData"),
        (None, [True], IndexError, "not supported in non-batch data"),
        ([4], 4, IndexError, "index out of bounds: the len is 4 but the index is 4"),
        ([4], [False] * 5 + [True], IndexError,
         "boolean index did not match indexed array along axis 0; size of axis is 4 but size of corresponding "
         "boolean axis is 6"),
    ],
)
def test_index_errors(humanoid, batch, index, error, text):
    data = tarvensim.SceneData(humanoid) if batch is None else tarvensim.SceneData(humanoid, batch)
    with pytest.raises(error) as caught:
        data[index]
    assert str(caught.value).strip("'\"") == text


def test_mask_covers_the_whole_view(humanoid):
    data = tarvensim.SceneData(humanoid, [2])
    assert data[[True, False]].shape == (1,)
    for mask in ([True], [True, False, False, False], np.array([True])):
        with pytest.raises(IndexError, match="size of axis is 2 but size of corresponding boolean axis is"):
            data[mask]
    with pytest.raises(IndexError, match="size of axis is 1 but size of corresponding boolean axis is 2"):
        data[[False, True]][[True, False]]
    with pytest.raises(IndexError, match="the len is 1 but the index is 1"):
        data[[False, True]][1]


def test_set_states_one_row_for_all_and_one_row_per_world(humanoid):
    data = tarvensim.SceneData(humanoid, [3])
    vel = np.linspace(-1, 1, 9, dtype=np.float32)
    data.set_dof_vel(vel)
    assert np.array_equal(data.dof_vel, np.tile(vel, (3, 1)))
    rows = np.tile(humanoid.compute_init_dof_pos(), (3, 1))
    rows[:, 7] = [0.1, 0.2, 0.3]
    data.set_dof_pos(rows.tolist(), humanoid)  # a nested list works like the array
    assert np.array_equal(data.dof_pos, rows)
    data.set_dof_pos(rows[1], humanoid)  # one row for every world
    assert np.array_equal(data.dof_pos, np.tile(rows[1], (3, 1)))
    data.actuator_ctrls = np.arange(9, dtype=np.float64).reshape(3, 3)
    assert np.array_equal(data.actuator_ctrls, np.arange(9, dtype=np.float32).reshape(3, 3))
    assert np.array_equal(humanoid.get_actuator_ctrls(data), data.actuator_ctrls)


def test_setter_errors_leave_every_world_unchanged(humanoid):
    data = tarvensim.SceneData(humanoid, [3])
    before = (data.dof_pos, data.dof_vel, data.actuator_ctrls)
    bad = np.zeros((3, 9), dtype=np.float32)
    cases = [
        (lambda: data.set_dof_vel(np.zeros((2, 9), np.float32)), ValueError,
         "dof_vel: expected shape (3, 9) or (9,), got (2, 9)"),
        (lambda: data.set_dof_vel(np.zeros((3, 8), np.float32)), ValueError,
         "dof_vel: expected shape (3, 9) or (9,), got (3, 8)"),
        (lambda: data.set_dof_vel(np.float32(1)), ValueError, "dof_vel: expected shape (3, 9) or (9,), got ()"),
        (lambda: data.set_dof_vel(np.zeros(9, np.float16)), TypeError,
         "dof_vel: expected a float32 array, got float16"),
        (lambda: data.set_dof_vel("fast"), TypeError, "dof_vel: expected a numpy.ndarray of float32, got str"),
        (lambda: data.set_dof_pos(np.zeros(10, np.float32), tarvensim.load_mjcf_str("<mujoco/>")), ValueError,
         "scene data belongs to another SceneModel"),
        (lambda: data.set_dof_pos(np.zeros(10, np.float32), None), TypeError,
         "argument 'model': 'NoneType' object cannot be converted to 'SceneModel'"),
    ]
    for call, error, text in cases:
        with pytest.raises(error) as caught:
            call()
        assert str(caught.value) == text
    for setter_value in [np.zeros(6, np.float32), np.zeros(9, np.float32), np.zeros((3, 3, 1), np.float32)]:
        with pytest.raises(ValueError, match=r"^actuator_ctrls: expected shape \(3, 3\) or \(3,\), got "):
            data.actuator_ctrls = setter_value
    after = (data.dof_pos, data.dof_vel, data.actuator_ctrls)
    for b, a in zip(before, after):
        assert np.array_equal(b, a)
    with pytest.raises(AttributeError, match="^can't delete attribute$"):
        del data.actuator_ctrls


def test_one_world_takes_exactly_one_row(humanoid):
    data = tarvensim.SceneData(humanoid)
    with pytest.raises(ValueError, match=r"^dof_vel: expected shape \(9,\), got \(1, 9\)$"):
        data.set_dof_vel(np.zeros((1, 9), np.float32))


@pytest.mark.parametrize(
    "quaternion, accepted",
    [
        ([0, 0, 0, 1], True),
        ([0, 0, 0, 1.00009], True),  # within 1e-4 of unit length, kept as given
        ([0, 0, 0, 1.001], False),
        ([0, 0, 0, 0], False),
        ([np.nan, 0, 0, 1], False),
    ],
)
def test_ball_joint_positions_are_checked_before_any_world_is_written(pendulum, quaternion, accepted):
    data = tarvensim.SceneData(pendulum, [3])
    before = data.dof_pos
    rows = before.copy()
    rows[:, 4] = 0.5
    rows[2, BALL] = quaternion  # only the last world's row is bad
    if accepted:
        data.set_dof_pos(rows, pendulum)
        assert np.array_equal(data.dof_pos, rows)
        return
    with pytest.raises(ValueError) as caught:
        data.set_dof_pos(rows, pendulum)
    assert str(caught.value).startswith("The dof pos at index 0 is invalid: [")
    assert str(caught.value).endswith("], it should be a normalized quaternion. (joint 'ball' of world 2)")
    assert np.array_equal(data.dof_pos, before)
    with pytest.raises(ValueError, match="it should be a normalized quaternion"):
        data.reset(pendulum, rows, np.zeros(pendulum.num_dof_vel, np.float32))
    assert np.array_equal(data.dof_pos, before)


@pytest.mark.parametrize(
    "offset, quaternion, joint",
    [
        (8, [0.0, 0.0, np.inf, 1.0], "joint 'knee'"),  # a ball joint
        (3, [0.0, 0.0, 0.0, 2.0], "joint 'root'"),  # the free base's rotation
        (16, [0.0, 0.0, 0.0, 0.0], "unnamed joint of body 'stone'"),  # a free joint without a name
    ],
)
def test_refused_quaternion_is_named_by_its_offset_and_joint(scene, offset, quaternion, joint):
    data = tarvensim.SceneData(scene, [2])
    row = scene.compute_init_dof_pos()
    row[offset:offset + 4] = quaternion
    # One row for every world names no world.
    text = f"The dof pos at index {offset} is invalid: {quaternion}, it should be a normalized quaternion. ({joint})"
    with pytest.raises(ValueError) as caught:
        data.set_dof_pos(row, scene)
    assert str(caught.value) == text
    with pytest.raises(ValueError) as caught:
        data.reset(scene, row, np.zeros(scene.num_dof_vel, np.float32))
    assert str(caught.value) == text
    assert np.array_equal(data.dof_pos, np.tile(scene.compute_init_dof_pos(), (2, 1)))


def test_reset(pendulum):
    data = tarvensim.SceneData(pendulum, [2])
    init = pendulum.compute_init_dof_pos()
    pendulum.step_n(data, 5)
    assert not np.array_equal(data.dof_pos[0], init)
    data.reset(pendulum, forward_kinematic=True)
    assert np.array_equal(data.dof_pos, np.tile(init, (2, 1)))
    assert not data.dof_vel.any()

    pos = np.tile(init, (2, 1))
    pos[:, STONE_Z] = [7.0, 8.0]
    vel = np.arange(pendulum.num_dof_vel, dtype=np.float32)
    data.reset(pendulum, pos, vel, forward_kinematic=True)
    assert np.array_equal(data.dof_pos, pos) and np.array_equal(data.dof_vel, np.tile(vel, (2, 1)))
    stone = pendulum.get_link_index("stone")
    assert pendulum.get_link_poses(data, [stone])[:, 0, 2].tolist() == [7.0, 8.0]

    for kwargs, error, text in [
        (dict(dof_pos=pos), ValueError, "dof_pos and dof_vel must be provided together"),
        (dict(dof_vel=vel), ValueError, "dof_pos and dof_vel must be provided together"),
        (dict(forward_kinematic=1), TypeError,
         "forward_kinematic: expected bool, got int"),
    ]:
        with pytest.raises(error) as caught:
            data.reset(pendulum, **kwargs)
        assert str(caught.value) == text


def test_reset_runs_forward_kinematics_only_when_asked(humanoid):
    data = tarvensim.SceneData(humanoid, [2])
    data.set_dof_vel(np.full(humanoid.num_dof_vel, 0.5, np.float32))
    humanoid.step_n(data, 3)
    tarvensim.forward_kinematic(humanoid, data)
    moved = humanoid.get_link_poses(data)
    # Without states the worlds become fresh copies, posed when asked.
    posed = tarvensim.SceneData(humanoid, [2])
    tarvensim.forward_kinematic(humanoid, posed)
    data.reset(humanoid, forward_kinematic=True)
    assert np.array_equal(humanoid.get_link_poses(data), humanoid.get_link_poses(posed))
    assert not np.array_equal(humanoid.get_link_poses(data), moved)
    data.reset(humanoid)
    assert np.array_equal(humanoid.get_link_poses(data), humanoid.get_link_poses(tarvensim.SceneData(humanoid, [2])))

    pos = np.tile(humanoid.compute_init_dof_pos(), (2, 1))
    pos[:, 2] = [2.0, 3.0]  # torso heights
    vel = np.zeros(humanoid.num_dof_vel, np.float32)
    stale = humanoid.get_link_poses(data)
    data.reset(humanoid, pos, vel)
    assert np.array_equal(data.dof_pos, pos) and np.array_equal(humanoid.get_link_poses(data), stale)
    data.reset(humanoid, pos, vel, forward_kinematic=True)
    assert humanoid.get_link_poses(data, [0])[:, 0, :3].tolist() == [[0, 0, 2], [0, 0, 3]]


def test_controls_act_only_from_the_next_step(pendulum):
    # The arm hangs straight down: without control it stays at rest, and equal and
    # opposite motor torques turn it with equal and opposite velocities.
    data = tarvensim.SceneData(pendulum, [3])
    elbow_vel = 3  # DoF velocity of the elbow hinge
    before = (data.dof_pos, data.dof_vel, pendulum.get_link_poses(data))
    data.actuator_ctrls = np.array([[0.0], [1.0], [-1.0]], np.float32)
    after = (data.dof_pos, data.dof_vel, pendulum.get_link_poses(data))
    for b, a in zip(before, after):
        assert np.array_equal(b, a)
    pendulum.step(data)
    turn = data.dof_vel[:, elbow_vel]
    assert turn[0] == 0.0 and turn[1] > 0.0 and turn[2] == -turn[1]


def test_a_model_without_dofs():
    empty = tarvensim.load_mjcf_str("<mujoco><worldbody><geom type='plane' size='1 1 1'/></worldbody></mujoco>")
    data = tarvensim.SceneData(empty, [2])
    assert data.dof_pos.shape == (2, 0) and data.actuator_ctrls.shape == (2, 0)
    data.set_dof_vel(np.zeros((2, 0), np.float32))
    data.set_dof_pos(np.zeros(0, np.float32), empty)
    data.reset(empty, np.zeros((2, 0), np.float32), np.zeros((2, 0), np.float32))
    empty.step_n(data, 2)
    assert empty.get_link_poses(data).shape == (2, 0, 7)
    # No actuators: only empty controls fit, any value has no row to go to.
    data.actuator_ctrls = np.zeros((2, 0), np.float32)
    data.actuator_ctrls = np.zeros(0, np.float32)
    with pytest.raises(ValueError, match=r"^actuator_ctrls: expected shape \(2, 0\) or \(0,\), got \(2,\)$"):
        data.actuator_ctrls = [1.0, 2.0]
