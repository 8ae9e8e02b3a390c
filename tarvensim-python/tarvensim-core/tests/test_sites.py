"""Sites: descriptions, world poses after forward kinematics and Jacobians."""

import math

import numpy as np
import pytest

import tarvensim

# A world site turned 180 degrees about x, and two sites on an arm hinged about y
# at (0, 0, 1): one half a unit along the arm, one unnamed at the arm's origin.
SITES = """
<mujoco>
  <worldbody>
    <site name="fixed" pos="1 2 3" quat="0 1 0 0"/>
    <body name="arm" pos="0 0 1">
      <joint name="hinge" type="hinge" axis="0 1 0"/>
      <geom type="sphere" size="0.1"/>
      <site name="tip" pos="0.5 0 0"/>
      <site pos="0 0 0"/>
    </body>
  </worldbody>
</mujoco>
"""

ANGLES = [0.0, math.pi / 2, -0.7]


@pytest.fixture(scope="module")
def model():
    return tarvensim.load_mjcf_str(SITES)


@pytest.fixture
def data(model):
    data = tarvensim.SceneData(model, batch=[len(ANGLES)])
    data.set_dof_pos(np.array(ANGLES, dtype=np.float32).reshape(-1, 1), model)
    model.forward_kinematic(data)
    return data


def test_descriptions(model):
    fixed, tip, unnamed = model.sites
    assert [s.index for s in model.sites] == [0, 1, 2]
    assert (fixed.name, tip.name, unnamed.name) == ("fixed", "tip", None)
    assert fixed.parent_link is None
    assert tip.parent_link is model.links[0] and unnamed.parent_link is model.links[0]
    np.testing.assert_array_equal(fixed.local_pos, [1, 2, 3])
    np.testing.assert_array_equal(fixed.local_quat, [1, 0, 0, 0])
    np.testing.assert_array_equal(tip.local_pos, [0.5, 0, 0])
    np.testing.assert_array_equal(tip.local_quat, [0, 0, 0, 1])
    assert fixed.local_pos.dtype == np.float32 and tip.dof_vel_indices.dtype == np.int64
    assert fixed.dof_vel_indices.shape == (0,)
    np.testing.assert_array_equal(tip.dof_vel_indices, [0])
    assert model.get_site("tip").index == 1 and model.get_site(2).name is None
    assert model.get_site("missing") is None and model.get_site(3) is None
    # While a handle is held, lists and lookups hand out that same object.
    assert model.get_site("tip") is model.sites[1] is model.get_site(1)
    with pytest.raises(TypeError) as caught:
        model.get_site(1.5)
    assert str(caught.value) == "key: expected str or int, got float"


def test_world_site_keeps_its_local_pose(model, data):
    fixed = model.get_site("fixed")
    # 180 degrees about x: R = diag(1, -1, -1), the quaternion [-1, 0, 0, 0].
    np.testing.assert_array_equal(fixed.get_pose(data), [[1, 2, 3, -1, 0, 0, 0]] * len(ANGLES))
    np.testing.assert_array_equal(fixed.get_rotation_mat(data), [np.diag([1.0, -1.0, -1.0])] * len(ANGLES))
    assert fixed.get_jacobian(data).shape == (len(ANGLES), 6, 0)


def test_sites_follow_the_hinge(model, data):
    tip, origin = model.get_site("tip"), model.get_site(2)
    for world, angle in enumerate(ANGLES):
        c, s = math.cos(angle), math.sin(angle)
        rotation = np.array([[c, 0, s], [0, 1, 0], [-s, 0, c]])
        np.testing.assert_allclose(tip.get_position(data)[world], [0.5 * c, 0, 1 - 0.5 * s], atol=1e-6)
        np.testing.assert_allclose(tip.get_rotation_mat(data)[world], rotation, atol=1e-6)
        # The unnamed site sits at the link's origin with its orientation.
        np.testing.assert_allclose(origin.get_position(data)[world], [0, 0, 1], atol=1e-6)
        np.testing.assert_allclose(origin.get_rotation_mat(data)[world], rotation, atol=1e-6)
        pose = tip.get_pose(data)[world]
        np.testing.assert_allclose(pose[3:], [0, math.sin(angle / 2), 0, math.cos(angle / 2)], atol=1e-6)


def test_jacobian_is_axis_cross_lever(model, data):
    tip = model.get_site("tip")
    jacobian = tip.get_jacobian(data)
    assert jacobian.shape == (len(ANGLES), 6, 1) and jacobian.dtype == np.float32
    axis = np.array([0.0, 1.0, 0.0])
    for world in range(len(ANGLES)):
        lever = tip.get_position(data)[world] - np.array([0.0, 0.0, 1.0])
        np.testing.assert_allclose(jacobian[world, :3, 0], axis, atol=1e-6)
        np.testing.assert_allclose(jacobian[world, 3:, 0], np.cross(axis, lever), atol=1e-6)


def test_single_world_shapes_and_errors(model):
    tip = model.get_site("tip")
    one = tarvensim.SceneData(model)
    model.forward_kinematic(one)
    shapes = [tip.get_pose(one).shape, tip.get_position(one).shape, tip.get_rotation_mat(one).shape,
              tip.get_jacobian(one).shape]
    assert shapes == [(7,), (3,), (3, 3), (6, 1)]
    with pytest.raises(TypeError, match="^argument 'data': "):
        tip.get_pose(model)
    with pytest.raises(ValueError, match="^scene data belongs to another SceneModel$"):
        tip.get_pose(tarvensim.SceneData(tarvensim.load_mjcf_str(SITES)))


@pytest.mark.parametrize(
    "quat, expected",
    [
        ("1 0 0 0", [0, 0, 0, 1]),
        ("0 0 1 0", [0, -1, 0, 0]),
        ("0 0 0 1", [0, 0, -1, 0]),
        ("0.8660254 0 0 0.5", [0, 0, 0.5, 0.8660254]),
    ],
)
def test_pose_quaternion_branches(quat, expected):
    model = tarvensim.load_mjcf_str(f'<mujoco><worldbody><site quat="{quat}"/></worldbody></mujoco>')
    np.testing.assert_allclose(model.sites[0].get_pose(tarvensim.SceneData(model))[3:], expected, atol=1e-6)


def test_site_shape_class():
    assert tarvensim.SiteShape.__doc__.startswith("Site shape type in the simulation.")
    assert tarvensim.SiteShape.shape_type.__doc__ == "str: The type of the shape."
    with pytest.raises(TypeError, match="^No constructor defined for SiteShape$"):
        tarvensim.SiteShape()
