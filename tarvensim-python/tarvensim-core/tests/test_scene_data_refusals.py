"""SceneData and stepping refuse a user's mistake in Python's words: the exception and
its text, nothing written, and the worlds step afterwards exactly as an untouched copy."""

import numpy as np
import pytest

import tarvensim
from conftest import BALL


def bad_ball_row(pendulum, quaternion):
    row = pendulum.compute_init_dof_pos()
    row[BALL] = quaternion
    return row


CASES = [
    # (name, call(model, data), exception, text fragment)
    ("ctrls transposed", lambda m, d: setattr(d, "actuator_ctrls", np.zeros((1, 4), np.float32)), ValueError,
     "actuator_ctrls: expected shape (4, 1) or (1,), got (1, 4)"),
    ("ctrls extra axis", lambda m, d: setattr(d, "actuator_ctrls", np.zeros((4, 1, 1), np.float32)), ValueError,
     "actuator_ctrls: expected shape (4, 1) or (1,), got (4, 1, 1)"),
    ("ctrls regrouped", lambda m, d: setattr(d, "actuator_ctrls", np.zeros((2, 2), np.float32)), ValueError,
     "actuator_ctrls: expected shape (4, 1) or (1,), got (2, 2)"),
    ("ctrls flat", lambda m, d: setattr(d, "actuator_ctrls", np.zeros(4, np.float32)), ValueError,
     "actuator_ctrls: expected shape (4, 1) or (1,), got (4,)"),
    ("dof_vel short", lambda m, d: d.set_dof_vel(np.zeros((3, m.num_dof_vel), np.float32)), ValueError,
     "dof_vel: expected shape (4, 10) or (10,), got (3, 10)"),
    ("step_n too many", lambda m, d: m.step_n(d, 2**32), ValueError, "n must be <= 4294967295, got 4294967296"),
    ("step_n negative", lambda m, d: m.step_n(d, -1), OverflowError, "n must be >= 0, got -1"),
    ("mask short", lambda m, d: d[np.array([True])], IndexError,
     "size of axis is 4 but size of corresponding boolean axis is 1"),
    ("mask long", lambda m, d: d[[True, False, False, False, True]], IndexError,
     "size of axis is 4 but size of corresponding boolean axis is 5"),
    ("bool link indices", lambda m, d: m.get_link_poses(d, indices=np.array([True, False, True])), TypeError,
     "indices: expected link indices as ints, got bools"),
    ("bool link list", lambda m, d: m.get_link_poses(d, indices=[True, False]), TypeError,
     "indices: expected link indices as ints, got bools"),
    ("zero quaternion", lambda m, d: d.set_dof_pos(bad_ball_row(m, [0, 0, 0, 0]), m), ValueError,
     "The dof pos at index 0 is invalid: [0.0, 0.0, 0.0, 0.0], it should be a normalized quaternion."),
    ("long quaternion", lambda m, d: d[1].set_dof_pos(bad_ball_row(m, [0, 0, 0, 2]), m), ValueError,
     "The dof pos at index 0 is invalid: [0.0, 0.0, 0.0, 2.0], it should be a normalized quaternion."),
]


@pytest.mark.parametrize("call, error, text", [case[1:] for case in CASES], ids=[case[0] for case in CASES])
def test_refusal_then_steps_as_before(pendulum, call, error, text):
    data = tarvensim.SceneData(pendulum, [4])
    untouched = tarvensim.SceneData(pendulum, [4])
    for d in (data, untouched):
        d.actuator_ctrls = np.full((4, 1), 0.3, np.float32)
        pendulum.step_n(d, 3)
    with pytest.raises(error) as caught:
        call(pendulum, data)
    assert text in str(caught.value)
    for d in (data, untouched):
        pendulum.step_n(d, 5)
    assert np.array_equal(data.dof_pos, untouched.dof_pos)
    assert np.array_equal(data.dof_vel, untouched.dof_vel)


def test_reset_refuses_the_quaternion_set_dof_pos_refuses_with_the_same_text(pendulum):
    data = tarvensim.SceneData(pendulum, [2])
    row = bad_ball_row(pendulum, [0, 0, 0, 0])
    texts = []
    for call in (lambda: data.set_dof_pos(row, pendulum),
                 lambda: data.reset(pendulum, row, np.zeros(pendulum.num_dof_vel, np.float32))):
        with pytest.raises(ValueError) as caught:
            call()
        texts.append(str(caught.value))
    assert texts[0] == texts[1]


def test_accepted_control_shapes(pendulum):
    data = tarvensim.SceneData(pendulum, [4])
    data.actuator_ctrls = np.arange(4, dtype=np.float32).reshape(4, 1)
    assert data.actuator_ctrls[:, 0].tolist() == [0, 1, 2, 3]
    data.actuator_ctrls = np.array([0.5], np.float32)  # one row for every world
    assert data.actuator_ctrls[:, 0].tolist() == [0.5] * 4
    one = tarvensim.SceneData(pendulum)
    one.actuator_ctrls = np.array([0.25], np.float32)
    assert one.actuator_ctrls.tolist() == [0.25]
    with pytest.raises(ValueError, match=r"^actuator_ctrls: expected shape \(1,\), got \(1, 1\)$"):
        one.actuator_ctrls = np.zeros((1, 1), np.float32)


def test_a_model_without_actuators_takes_its_empty_rows():
    model = tarvensim.load_mjcf_str("<mujoco><worldbody><body><freejoint/><geom size='0.1'/></body></worldbody></mujoco>")
    data = tarvensim.SceneData(model, [2])
    data.actuator_ctrls = np.zeros((2, 0), np.float32)
    with pytest.raises(ValueError, match=r"expected shape \(2, 0\) or \(0,\), got \(2,\)"):
        data.actuator_ctrls = np.zeros(2, np.float32)


def test_huge_batch_names_the_memory_it_needs(humanoid):
    with pytest.raises(MemoryError, match=r"^a batch of 4611686018427387904 worlds needs \d+\.\d GiB$"):
        tarvensim.SceneData(humanoid, [2**62])


def test_reset_with_forward_kinematic_poses_the_links(pendulum):
    data = tarvensim.SceneData(pendulum, [2])
    fresh = pendulum.get_link_poses(tarvensim.SceneData(pendulum, [2]))
    pendulum.step_n(data, 4)
    data.reset(pendulum, forward_kinematic=True)
    posed = tarvensim.SceneData(pendulum, [2])
    tarvensim.forward_kinematic(pendulum, posed)
    assert np.array_equal(pendulum.get_link_poses(data), pendulum.get_link_poses(posed))
    stone = pendulum.get_link_index("stone")
    assert pendulum.get_link_poses(data, [stone])[:, 0, :3].tolist() == [[3, 0, 5], [3, 0, 5]]
    assert not np.array_equal(pendulum.get_link_poses(data), fresh)


def test_state_properties_say_they_are_copies():
    for name in ("dof_pos", "dof_vel", "actuator_ctrls"):
        assert "copy" in getattr(tarvensim.SceneData, name).__doc__
