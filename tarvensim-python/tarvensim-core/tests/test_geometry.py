"""Geometry handles: classes by shape, static properties, poses and velocities,
friction and size overrides, bounding boxes, and the Shape enumeration."""

import math

import numpy as np
import pytest

import tarvensim
from geometry_scene import batch, scene  # noqa: F401  (fixture)

S = tarvensim.Shape

CLASSES = [
    ("floor", "GeomInfinitePlane", S.InfinitePlane),
    ("pad", "GeomPlane", S.Plane),
    ("ground", "GeomHField", S.HField),
    ("marker", "GeomSphere", S.Sphere),
    ("turned", "GeomCuboid", S.Cuboid),
    ("pill", "GeomCapsule", S.Capsule),
    ("can", "GeomCylinder", S.Cylinder),
    ("egg", "GeomEllipsoid", S.Ellipsoid),
]


@pytest.mark.parametrize("name, cls, shape", CLASSES)
def test_each_geometry_has_the_class_and_shape_of_its_kind(scene, name, cls, shape):
    geom = scene.get_geom(name)
    assert type(geom).__name__ == cls
    assert isinstance(geom, tarvensim.Geom)
    assert geom.shape == shape
    assert geom.name == name


def test_lookups_hand_out_the_same_objects(scene):
    geoms = scene.geoms
    assert len(geoms) == scene.num_geoms == len(scene.geom_names)
    for i, geom in enumerate(geoms):
        assert geom.index == i
        assert geom.model is scene
        assert scene.get_geom(i) is geom
        assert scene.get_geom(geom.name) is geom
    assert scene.get_geom(scene.num_geoms) is None
    assert scene.get_geom("nothing") is None
    with pytest.raises(TypeError, match="^arg: expected str or int, got float$"):
        scene.get_geom(1.0)


@pytest.mark.parametrize(
    "name, size, local_pose",
    [
        ("marker", [0.5, 0, 0], [1, 2, 3, 0, 0, 0, 1]),
        ("pill", [0.1, 0.5, 0], [0, 4, 0, 0, 0, 0, 1]),
        ("egg", [0.1, 0.2, 0.3], [0, 6, 0, 0, 0, 0, 1]),
        ("turned", [1, 2, 3], [4, 0, 0, 0, 0, math.sqrt(0.5), math.sqrt(0.5)]),
        ("tip", [0.1, 0, 0], [1, 0, 0, 0, 0, 0, 1]),
    ],
)
def test_static_properties(scene, name, size, local_pose):
    geom = scene.get_geom(name)
    assert geom.size.dtype == np.float32 and geom.local_pose.dtype == np.float32
    np.testing.assert_allclose(geom.size, size, rtol=1e-6)
    np.testing.assert_allclose(geom.local_pose, local_pose, rtol=1e-6)
    assert geom.margin == 0.0 and geom.gap == 0.0
    assert geom.collision_group == 1 and geom.collision_affinity == 1
    assert geom.visual_only is False


def test_shape_members(scene):
    assert scene.get_geom("marker").radius == 0.5
    assert scene.get_geom("pill").radius == pytest.approx(0.1)
    assert scene.get_geom("pill").half_height == pytest.approx(0.5)
    assert scene.get_geom("can").half_height == pytest.approx(0.3)
    np.testing.assert_allclose(scene.get_geom("egg").half_extents, [0.1, 0.2, 0.3], rtol=1e-6)
    for name in ["pad", "floor", "ground"]:
        assert not hasattr(scene.get_geom(name), "set_size_override")
    assert not hasattr(scene.get_geom("marker"), "sample_height")


def test_link_and_body_of_world_and_attached_geometries(scene):
    marker = scene.get_geom("marker")
    assert marker.link is None and marker.body is None
    tip, torso = scene.get_geom("tip"), scene.get_geom("torso")
    assert tip.link is scene.links[scene.get_link_index("spinner")]
    assert tip.body is scene.get_body("spinner") and tip.body is tip.body
    assert torso.body is scene.get_body("frame")


@pytest.mark.parametrize("n", [None, 1, 4])
def test_world_geometry_keeps_its_pose_and_stands_still(scene, n):
    data = batch(scene, n)
    marker = scene.get_geom("marker")
    shape = () if n is None else (n,)
    pose = marker.get_pose(data)
    assert pose.shape == shape + (7,) and pose.dtype == np.float32
    np.testing.assert_array_equal(pose, np.broadcast_to(marker.local_pose, pose.shape))
    for get in (marker.get_linear_velocity, marker.get_angular_velocity):
        np.testing.assert_array_equal(get(data), np.zeros(shape + (3,)))


def test_geometry_off_a_spinning_link_moves_with_omega_cross_r(scene):
    data = batch(scene, 2)
    vel = np.zeros((2, scene.num_dof_vel), np.float32)
    vel[:, -1] = 1.0  # the hinge about z
    data.set_dof_vel(vel)
    tarvensim.forward_kinematic(scene, data)  # link velocities follow the DoF velocities
    tip = scene.get_geom("tip")
    np.testing.assert_allclose(tip.get_pose(data), [[1, -5, 1, 0, 0, 0, 1]] * 2, atol=1e-6)
    np.testing.assert_allclose(tip.get_linear_velocity(data), [[0, 1, 0]] * 2, atol=1e-6)
    np.testing.assert_allclose(tip.get_angular_velocity(data), [[0, 0, 1]] * 2, atol=1e-6)


def test_friction_override_round_trip(scene):
    data = batch(scene, 3)
    marker = scene.get_geom("marker")
    np.testing.assert_allclose(marker.get_friction_override(data), [[0.7, 0.01, 0.002]] * 3, rtol=1e-6)
    marker.set_friction_override(data, [0.3, 0.01, 0.001])
    np.testing.assert_allclose(marker.get_friction_override(data), [[0.3, 0.01, 0.001]] * 3, rtol=1e-6)
    marker.set_friction_override(data, np.array([[1, 0, 0], [2, 0, 0], [3, 0, 0]]))
    np.testing.assert_allclose(marker.get_friction_override(data)[:, 0], [1, 2, 3])
    fresh = batch(scene, 1)
    np.testing.assert_allclose(marker.get_friction_override(fresh), [[0.7, 0.01, 0.002]], rtol=1e-6)


@pytest.mark.parametrize(
    "friction, applied",
    [
        ([0.5, 0.0, -0.0], True),
        ([0.0, 0.0, 0.0], True),
        ([0.5, -0.1, 0.0], False),
        ([math.nan, 0, 0], False),
        ([math.inf, 0, 0], False),
    ],
)
def test_invalid_friction_is_ignored_per_world(scene, friction, applied):
    data = batch(scene, 2)
    marker = scene.get_geom("marker")
    before = marker.get_friction_override(data)
    marker.set_friction_override(data, [friction, [0.4, 0.4, 0.4]])
    after = marker.get_friction_override(data)
    np.testing.assert_array_equal(after[0], np.float32(friction) if applied else before[0])
    np.testing.assert_allclose(after[1], [0.4, 0.4, 0.4], rtol=1e-6)


@pytest.mark.parametrize(
    "n, value, message",
    [
        (3, np.zeros((2, 3)), "friction: expected shape (3, 3) or (3,), got (2, 3)"),
        (None, np.zeros((1, 3)), "friction: expected shape (3,), got (1, 3)"),
        (2, np.zeros(4), "friction: expected shape (2, 3) or (3,), got (4,)"),
        (4, np.zeros((3, 4)), "friction: expected shape (4, 3) or (3,), got (3, 4)"),
        (4, np.zeros(12), "friction: expected shape (4, 3) or (3,), got (12,)"),
    ],
)
def test_friction_of_a_wrong_shape_changes_no_world(scene, n, value, message):
    data = batch(scene, n)
    marker = scene.get_geom("marker")
    before = marker.get_friction_override(data)
    with pytest.raises(ValueError) as caught:
        marker.set_friction_override(data, value)
    assert str(caught.value) == message
    np.testing.assert_array_equal(marker.get_friction_override(data), before)


def test_friction_per_world_or_for_every_world_is_taken_as_before(scene):
    data = batch(scene, 4)
    marker = scene.get_geom("marker")
    rows = np.array([[0.1, 0, 0], [0.2, 0, 0], [0.3, 0, 0], [0.4, 0, 0]], np.float32)
    marker.set_friction_override(data, rows)
    np.testing.assert_array_equal(marker.get_friction_override(data), rows)
    marker.set_friction_override(data, [0.5, 0.01, 0.001])
    np.testing.assert_array_equal(marker.get_friction_override(data), np.float32([[0.5, 0.01, 0.001]] * 4))


def test_fortran_ordered_friction_is_read_as_its_values(scene):
    data = batch(scene, 3)
    rows = np.float32([[0.5, 0.01, 0.001], [0.6, 0.02, 0.002], [0.7, 0.03, 0.003]])
    scene.get_geom("marker").set_friction_override(data, np.asfortranarray(rows))
    np.testing.assert_array_equal(scene.get_geom("marker").get_friction_override(data), rows)


def test_size_override_of_a_sphere_on_every_world(scene):
    data = batch(scene, 3)
    marker = scene.get_geom("marker")
    marker.set_size_override(data, [0.2])
    np.testing.assert_allclose(marker.get_size_override(data), [[0.2]] * 3, rtol=1e-6)
    assert marker.radius == 0.5
    # The world's table was filled from the model: other geometries keep their sizes.
    np.testing.assert_allclose(scene.get_geom("egg").get_size_override(data), [[0.1, 0.2, 0.3]] * 3, rtol=1e-6)
    np.testing.assert_allclose(marker.get_size_override(batch(scene)), [0.5])


@pytest.mark.parametrize(
    "name, size, expected",
    [
        ("pill", [0.1, 0.0], [0.1, 0.5]),  # half height zero: ignored
        ("can", [0.4, 0.6], [0.4, 0.6]),
        ("egg", [0.1, math.inf, 0.3], [0.1, 0.2, 0.3]),
        ("marker", [-0.0], [0.5]),
        ("marker", [-1.0], [0.5]),
        ("marker", [math.nan], [0.5]),
        ("marker", [1e-40], [1e-40]),  # a positive subnormal is a size
    ],
)
def test_size_override_stores_only_positive_finite_sizes(scene, name, size, expected):
    data = batch(scene, 2)
    geom = scene.get_geom(name)
    geom.set_size_override(data, size)
    np.testing.assert_array_equal(geom.get_size_override(data), np.float32([expected] * 2))


def test_size_override_rows_change_only_the_worlds_with_valid_rows(scene):
    data = batch(scene, 2)
    box = scene.get_geom("turned")
    box.set_size_override(data, [[0.1, 0.2, 0.3], [-1, 1, 1]])
    np.testing.assert_allclose(box.get_size_override(data), [[0.1, 0.2, 0.3], [1, 2, 3]], rtol=1e-6)


@pytest.mark.parametrize(
    "n, value, message",
    [
        (None, np.zeros((1, 3)), "size: expected shape (3,), got (1, 3)"),
        (2, np.zeros((3, 3)), "size: expected shape (2, 3) or (3,), got (3, 3)"),
        (2, np.zeros((2, 1, 3)), "size: expected shape (2, 3) or (3,), got (2, 1, 3)"),
        (2, np.array(1.0, np.float32), "size: expected shape (2, 3) or (3,), got ()"),
    ],
)
def test_size_of_a_wrong_shape_is_refused(scene, n, value, message):
    data = batch(scene, n)
    with pytest.raises(ValueError) as caught:
        scene.get_geom("turned").set_size_override(data, value)
    assert str(caught.value) == message


# Three free bodies dropped onto a plane, far apart: each comes to rest with its
# lowest point on the plane, so its centre stands at its (overridden) half height.
DROPS = """
<mujoco>
  <option timestep="0.005"/>
  <worldbody>
    <geom type="plane" size="10 10 0.1"/>
    <body pos="0 0 0.8"><freejoint/><geom name="ball" type="sphere" size="0.1" mass="1"/></body>
    <body pos="3 0 0.8"><freejoint/><geom name="brick" type="box" size="0.1 0.1 0.1" mass="1"/></body>
    <body pos="6 0 0.8"><freejoint/><geom name="pill" type="capsule" size="0.1 0.1" mass="1"/></body>
  </worldbody>
</mujoco>
"""


@pytest.mark.parametrize("name, z_index, size, model_rest, override_rest", [
    ("ball", 2, [0.3], 0.1, 0.3),
    ("brick", 9, [0.2, 0.2, 0.25], 0.1, 0.25),
    ("pill", 16, [0.15, 0.2], 0.2, 0.35),  # radius + half height of an upright capsule
])
def test_size_overrides_set_the_resting_height_per_world(name, z_index, size, model_rest, override_rest):
    model = tarvensim.load_mjcf_str(DROPS)
    data = tarvensim.SceneData(model, [2])
    model.get_geom(name).set_size_override(data[[False, True]], size)
    model.step_n(data, 400)
    np.testing.assert_allclose(data.dof_pos[:, z_index], [model_rest, override_rest], atol=2e-3)


def test_arguments_of_another_kind_or_model(scene, pendulum):
    marker = scene.get_geom("marker")
    with pytest.raises(TypeError, match="argument 'data'"):
        marker.get_pose(5)
    with pytest.raises(ValueError, match="scene data belongs to another SceneModel"):
        marker.get_pose(tarvensim.SceneData(pendulum))
    with pytest.raises(TypeError):
        marker.set_size_override(batch(scene), "big")


LOCAL_BOXES = [
    ("marker", [-0.5] * 3, [0.5] * 3),
    ("turned", [-1, -2, -3], [1, 2, 3]),
    ("pill", [-0.1, -0.1, -0.6], [0.1, 0.1, 0.6]),
    ("can", [-0.2, -0.2, -0.3], [0.2, 0.2, 0.3]),
    ("egg", [-0.1, -0.2, -0.3], [0.1, 0.2, 0.3]),
    ("pad", [-2, -3, 0], [2, 3, 0]),
    ("field", [-3, -2, -1000], [3, 2, 6]),
]


@pytest.mark.parametrize("name, lo, hi", LOCAL_BOXES)
def test_local_boxes(scene, name, lo, hi):
    box = scene.get_geom(name).get_local_aabb(batch(scene, 2))
    assert box.shape == (2, 2, 3) and box.dtype == np.float32
    np.testing.assert_allclose(box, [[lo, hi]] * 2, rtol=1e-6)


@pytest.mark.parametrize(
    "name, lo, hi",
    [
        ("marker", [0.5, 1.5, 2.5], [1.5, 2.5, 3.5]),
        ("turned", [2, -1, -3], [6, 1, 3]),  # half extents (1, 2, 3) turned 90 degrees about z
        ("pad", [-2, -3, -1], [2, 3, -1]),
        ("tip", [0.9, -5.1, 0.9], [1.1, -4.9, 1.1]),
    ],
)
def test_world_boxes(scene, name, lo, hi):
    box = scene.get_geom(name).get_world_aabb(batch(scene))
    assert box.shape == (2, 3)
    np.testing.assert_allclose(box, [lo, hi], atol=1e-5)


def test_box_of_a_turned_sphere_encloses_its_turned_local_box(scene):
    data = batch(scene)
    half = math.sqrt(0.5)
    dof = np.zeros(scene.num_dof_pos, np.float32)
    dof[:7] = [0, 0, 3, 0, 0, math.sin(math.pi / 8), math.cos(math.pi / 8)]  # 45 degrees about z
    data.set_dof_pos(dof, scene)
    tarvensim.forward_kinematic(scene, data)
    box = scene.get_geom("torso").get_world_aabb(data)
    np.testing.assert_allclose(box, [[-0.2 * half, -0.2 * half, 2.9], [0.2 * half, 0.2 * half, 3.1]], atol=1e-5)


def test_boxes_follow_size_overrides_per_world(scene):
    data = batch(scene, 2)
    marker = scene.get_geom("marker")
    marker.set_size_override(data, [[0.5], [2.0]])
    local = marker.get_local_aabb(data)
    np.testing.assert_allclose(local[0], [[-0.5] * 3, [0.5] * 3])
    np.testing.assert_allclose(local[1], [[-2] * 3, [2] * 3])
    np.testing.assert_allclose(marker.get_world_aabb(data)[1], [[-1, 0, 1], [3, 4, 5]])


def test_boxes_into_out(scene):
    data = batch(scene, 4)
    out = np.full((4, 2, 3), 7, np.float32)
    assert scene.get_geom("marker").get_world_aabb(data, out=out) is out
    np.testing.assert_allclose(out[3], [[0.5, 1.5, 2.5], [1.5, 2.5, 3.5]])
    with pytest.raises(ValueError, match=r"output array shape \[2, 2, 3\] does not match expected shape \[4, 2, 3\]"):
        scene.get_geom("marker").get_local_aabb(data, out=np.zeros((2, 2, 3), np.float32))
    floor = scene.get_geom("floor")
    out[:] = 7
    assert floor.get_local_aabb(data) is None
    assert floor.get_world_aabb(data, out=out) is None
    assert floor.get_local_aabb(data, out=out) is None
    assert (out == 7).all()


def test_shape_enumeration():
    types = S.types()
    assert len(types) == 10 and types[7] == S.Mesh and types[7] is not S.Mesh
    assert S.type_names() == [
        "sphere", "cylinder", "capsule", "cuboid", "ellipsoid", "infiniteplane", "hfield", "mesh", "sdf", "plane"
    ]
    assert [int(t) for t in types] == list(range(10))
    assert int(S.Plane) == 9 and S.Mesh == 7 and S.Sdf != 7 and 8 == S.Sdf
    assert S.Sphere == np.int64(0)
    assert repr(S.InfinitePlane) == "Shape.InfinitePlane" and str(S.Cuboid) == "Shape.Cuboid"
    assert S.Sphere != "Sphere" and S.Sphere != 0.0
    with pytest.raises(TypeError):
        _ = S.Sphere < S.Cylinder
    with pytest.raises(TypeError):
        hash(S.Sphere)
    with pytest.raises(TypeError):
        S()


def test_pendulum_geometries_are_attached_to_their_links(pendulum):
    # A model without names: the lookups still hand out every geometry by index.
    assert [g.name for g in pendulum.geoms] == [None, None, None]
    assert [g.link.index for g in pendulum.geoms] == [0, 1, 2]
