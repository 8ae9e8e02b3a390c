"""Mesh and SDF geometries: their classes and members, bounding boxes from the
mesh vertices and the asset transform, and bodies resting on them."""

import json
import math

import numpy as np
import pytest

import tarvensim
from geometry_scene import ASSETS, MESH_SCENE

# The four free bodies come first: 7 DoF positions each (then the hinge angle) and 6 DoF
# velocities each, linear then angular (the brick is the second).
BRICK_VX = 6
HINGE_POS = 28


def vertex_extent(path, scale=(1, 1, 1)):
    """(min, max) of the `v` lines of an OBJ file, scaled."""
    vertices = [[float(x) for x in line.split()[1:4]] for line in path.read_text().splitlines()
                if line.startswith("v ")]
    scaled = np.array(vertices) * np.array(scale)
    return scaled.min(axis=0), scaled.max(axis=0)


@pytest.fixture(scope="module")
def scene():
    return tarvensim.load_mjcf_str(MESH_SCENE)


@pytest.mark.parametrize("name, cls, shape, mesh, visual_only", [
    ("slab", tarvensim.GeomMesh, tarvensim.Shape.Mesh, "slab", False),
    ("pyramid", tarvensim.GeomMesh, tarvensim.Shape.Mesh, "pyramid", True),  # collides with nothing
    ("pad", tarvensim.GeomSDF, tarvensim.Shape.Sdf, "pad", False),
])
def test_class_shape_and_members(scene, name, cls, shape, mesh, visual_only):
    geom = scene.get_geom(name)
    assert type(geom) is cls and isinstance(geom, tarvensim.Geom)
    assert geom.shape == shape and geom.name == name
    assert geom.mesh_name == mesh
    assert geom.mesh_scale is None  # the scale of an MJCF mesh belongs to its asset
    np.testing.assert_array_equal(geom.size, [0, 0, 0])
    assert geom.size.dtype == np.float32
    assert geom.visual_only is visual_only and geom.hfield is None
    for member in ("set_size_override", "get_size_override", "radius", "half_extents", "sample_height"):
        assert not hasattr(geom, member)


def test_poses_of_world_and_attached_mesh_geometries(scene):
    data = tarvensim.SceneData(scene, [2])
    tarvensim.forward_kinematic(scene, data)
    slab, pad, pyramid = (scene.get_geom(n) for n in ("slab", "pad", "pyramid"))
    np.testing.assert_allclose(slab.local_pose, [0, 0, 0.25, 0, 0, 0, 1])
    np.testing.assert_allclose(pad.get_pose(data), [[5, 0, 0.1, 0, 0, 0, 1]] * 2, rtol=1e-6)
    assert slab.link is None and slab.body is None
    assert pyramid.link is scene.get_link("arm") and pyramid.body is scene.get_body("arm")
    np.testing.assert_allclose(pyramid.local_pose, [0.5, 0, 0, 0, 0, 0, 1])
    np.testing.assert_allclose(pyramid.get_pose(data), [[0.5, -5, 1, 0, 0, 0, 1]] * 2, atol=1e-6)


@pytest.mark.parametrize("name, obj, scale, position", [
    ("slab", "block.obj", (10, 10, 2.5), (0, 0, 0.25)),
    ("pad", "block.obj", (5, 5, 1), (5, 0, 0.1)),
])
def test_world_mesh_boxes_span_the_scaled_vertices(scene, name, obj, scale, position):
    data = tarvensim.SceneData(scene, [3])
    geom = scene.get_geom(name)
    low, high = vertex_extent(ASSETS / obj, scale)
    local = geom.get_local_aabb(data)
    assert local.shape == (3, 2, 3) and local.dtype == np.float32
    np.testing.assert_allclose(local, [[low, high]] * 3, atol=1e-6)
    out = np.full((3, 2, 3), np.nan, np.float32)
    assert geom.get_world_aabb(data, out=out) is out
    np.testing.assert_allclose(out, [[low + position, high + position]] * 3, atol=1e-6)


def test_the_box_of_an_attached_mesh_turns_with_its_link(scene):
    data = tarvensim.SceneData(scene, [2])
    pos = data.dof_pos.copy()
    pos[1, HINGE_POS] = math.pi / 2
    data.set_dof_pos(pos, scene)
    tarvensim.forward_kinematic(scene, data)
    pyramid = scene.get_geom("pyramid")
    low, high = vertex_extent(ASSETS / "pyramid.obj")
    np.testing.assert_allclose(pyramid.get_local_aabb(data), [[low, high]] * 2, atol=1e-6)
    # Unturned, the box sits at the link (0, -5, 1) plus the geometry's offset (0.5, 0, 0).
    # A quarter turn about z maps (x, y) to (-y, x): the offset becomes (0, 0.5, 0) and the
    # x range [0, 1] of the mesh becomes the y range, its y range [0, 1] the x range [-1, 0].
    expected = [
        [[0.5, -5, 1], [1.5, -4, 2]],
        [[-1, -4.5, 1], [0, -3.5, 2]],
    ]
    np.testing.assert_allclose(pyramid.get_world_aabb(data), expected, atol=1e-5)
    np.testing.assert_allclose(pyramid.get_world_aabb(data[1]), expected[1], atol=1e-5)


def test_friction_override_of_a_mesh_lets_a_brick_slide(scene):
    # Both surfaces get the override, since a contact takes the larger friction of the two.
    data = tarvensim.SceneData(scene, [2])
    scene.step_n(data, 60)  # the brick settles on the slab
    slab, brick = scene.get_geom("slab"), scene.get_geom("brick")
    np.testing.assert_allclose(slab.get_friction_override(data), [[0.8, 0.02, 0.003]] * 2, rtol=1e-6)
    for geom in (slab, brick):
        geom.set_friction_override(data, np.array([[0.8, 0.02, 0.003], [0, 0, 0]]))
    np.testing.assert_allclose(slab.get_friction_override(data), [[0.8, 0.02, 0.003], [0, 0, 0]], rtol=1e-6)
    vel = data.dof_vel.copy()
    vel[:, BRICK_VX:BRICK_VX + 6] = 0
    vel[:, BRICK_VX] = 1.0
    data.set_dof_vel(vel)
    start = brick.get_pose(data)[:, 0].copy()
    scene.step_n(data, 100)
    moved = brick.get_pose(data)[:, 0] - start
    speed = brick.get_linear_velocity(data)[:, 0]
    # Without friction the brick keeps its speed: 0.5 m in 0.5 s, give or take a step.
    assert speed[1] == pytest.approx(1.0, abs=1e-4)
    assert moved[1] == pytest.approx(0.5, abs=0.006)
    # With Coulomb friction 0.8 it stops within v²/(2μg) of where it started.
    assert abs(speed[0]) < 1e-3
    assert 0.5 * 1 / (2 * 0.8 * 9.81) < moved[0] < 1.05 * 1 / (2 * 0.8 * 9.81)


@pytest.fixture(scope="module")
def settled(scene):
    """One world after a simulated second: every dropped body lies on its support."""
    data = tarvensim.SceneData(scene)
    scene.reports.contacting_geoms = True
    scene.step_n(data, 200)
    return data


@pytest.mark.parametrize("body, support, rest_z", [
    ("ball", "slab", 0.5 + 0.1),
    ("brick", "slab", 0.5 + 0.05),
    ("pebble", "pad", 0.2 + 0.05),
    ("crate", "pad", 0.2 + 0.1),
])
def test_bodies_rest_on_mesh_and_sdf_geometries(scene, settled, body, support, rest_z):
    geom = scene.get_geom(body)
    assert geom.get_pose(settled)[2] == pytest.approx(rest_z, abs=2e-3)
    assert np.linalg.norm(geom.get_linear_velocity(settled)) < 0.05
    query = scene.get_contact_query(settled)
    pair = np.array([[geom.index, scene.get_geom(support).index]], dtype=np.uint32)
    assert query.is_colliding(pair).tolist() == [True]
    assert scene.get_geom(support).index in query.contacting_geoms(geom).tolist()
    assert not query.is_colliding(np.array([[geom.index, scene.get_geom("floor").index]], dtype=np.uint32))[0]


# A tetrahedron given relative to its asset transform: x = s ⊙ q⁻¹(v − p) with p = (0.25,
# 0, 0), q a quarter turn about z and s = (1, 2, 3). The geometries multiply their own
# scale into s.
TETRA_SCENE = {
    "name": "tetra",
    "assets": {"meshes": {"tetra": {
        "source": {"Buffer": {"data": {
            "vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0], [0, 0, 1]],
            "triangles": [[0, 2, 1], [0, 1, 3], [0, 3, 2], [1, 2, 3]],
            "texcoord": None, "normal": None, "tangents": None, "name": "tetra"}}},
        "transform": {"position": [0.25, 0, 0], "rotation": [0, 0, math.sqrt(0.5), math.sqrt(0.5)],
                      "scale": [1, 2, 3]}}}},
    "hierarchy": {"geoms": [
        {"name": "plain", "shape": "Mesh", "mesh": "tetra"},
        {"name": "scaled", "shape": "Mesh", "mesh": "tetra", "mesh_scale": [2, 2, 2], "position": [0, 3, 0]},
        {"name": "field", "shape": "Sdf", "mesh": "tetra", "mesh_scale": [0.5, 1, 1], "position": [0, 6, 0]},
    ]},
}


@pytest.mark.parametrize("name, cls, mesh_scale, local", [
    # Less p the unit box spans [-0.25, 0.75] x [0, 1] x [0, 1]; turned back a quarter,
    # [0, 1] x [-0.75, 0.25] x [0, 1]; then scaled by (sx, sy, sz).
    ("plain", tarvensim.GeomMesh, None, [[0, -1.5, 0], [1, 0.5, 3]]),
    ("scaled", tarvensim.GeomMesh, [2, 2, 2], [[0, -3, 0], [2, 1, 6]]),
    ("field", tarvensim.GeomSDF, [0.5, 1, 1], [[0, -1.5, 0], [0.5, 0.5, 3]]),
])
def test_boxes_follow_the_asset_transform_and_the_geometry_scale(tmp_path, name, cls, mesh_scale, local):
    path = tmp_path / "tetra.json"
    path.write_text(json.dumps(TETRA_SCENE))
    model = tarvensim._load_model_from_mjcf_urdf_file(str(path))
    geom = model.get_geom(name)
    assert type(geom) is cls and geom.mesh_name == "tetra"
    if mesh_scale is None:
        assert geom.mesh_scale is None
    else:
        assert geom.mesh_scale.dtype == np.float32 and geom.mesh_scale.tolist() == mesh_scale
    data = tarvensim.SceneData(model)
    np.testing.assert_allclose(geom.get_local_aabb(data), local, atol=1e-6)
    offset = geom.local_pose[:3]
    np.testing.assert_allclose(geom.get_world_aabb(data), np.array(local) + offset, atol=1e-6)
