"""Height fields: the HField handle, height sampling of height-field geometries and
the terrain scanner, over fields whose samples the tests know."""

import math

import numpy as np
import pytest

import tarvensim
from geometry_scene import GEOMETRY_SCENE, batch, place_frame, scene  # noqa: F401  (fixture)

# The "wide" field after normalisation, row 0 (the -y side) first.
WIDE = np.array([[4, 4.5, 5, 6], [2, 2.5, 3, 3.5], [0, 0.5, 1, 1.5]], np.float32)
# Its geometry sits at x = 10; column i at x = 10 + 2i - 3, row j at y = 2j - 2.
WIDE_X0, WIDE_Y0, WIDE_STEP = 7.0, -2.0, 2.0


def test_hfield_handle(scene):
    wide = scene.get_hfield("wide")
    assert isinstance(wide, tarvensim.HField)
    assert wide.model is scene and wide.index == scene.get_hfield_index("wide")
    assert (wide.name, wide.nrow, wide.ncol) == ("wide", 3, 4)
    matrix = wide.height_matrix
    assert matrix.dtype == np.float32 and matrix.shape == (3, 4)
    np.testing.assert_array_equal(matrix, WIDE)
    for r in range(3):
        for c in range(4):
            assert wide.get(r, c) == matrix[r, c]
    assert wide.get(2, 3) == 1.5
    matrix[:] = -1
    np.testing.assert_array_equal(wide.height_matrix, WIDE)
    # The stored bound: the half extents, 1000 below, the largest normalised sample.
    np.testing.assert_array_equal(wide.bound, [-3, -2, -1000, 3, 2, 6])


def test_hfield_lookups(scene):
    assert scene.num_hfields == 3
    assert scene.get_hfield(scene.num_hfields) is None
    assert scene.get_hfield("none") is None and scene.get_hfield_index("none") is None
    first, again = scene.get_hfield(0), scene.get_hfield(0)
    assert first is not again and first.index == again.index == 0
    assert scene.get_geom("field").hfield.index == scene.get_hfield_index("wide")
    assert scene.get_geom("marker").hfield is None
    names = [scene.get_hfield(np.uint8(index)).name for index in range(scene.num_hfields)]
    assert sorted(names) == ["flat", "steps", "wide"]
    for index, name in enumerate(names):
        assert scene.get_hfield(name).index == index == scene.get_hfield_index(name)
    for key in [1.0, None]:
        with pytest.raises(TypeError, match=rf"^arg: expected str or int, got {type(key).__name__}$"):
            scene.get_hfield(key)
    with pytest.raises(IndexError, match=r"^arg must be >= 0, got -1$"):
        scene.get_hfield(-1)


@pytest.mark.parametrize("row, col", [(3, 0), (0, 4), (7, 9)])
def test_hfield_get_outside_the_grid_raises_index_error(scene, row, col):
    with pytest.raises(IndexError, match=rf"Index out of bounds: row {row}, col {col}, but nrow 3, ncol 4"):
        scene.get_hfield("wide").get(row, col)


def test_hfield_get_refuses_negative_indices(scene):
    for row, col, message in [(-1, 0, "row must be >= 0, got -1"), (0, -1, "col must be >= 0, got -1")]:
        with pytest.raises(OverflowError, match=f"^{message}$"):
            scene.get_hfield("wide").get(row, col)


@pytest.mark.parametrize(
    "point, height",
    [
        ((0, 0), 1.5),
        ((-0.5, -0.5), 0.0),
        ((0.5, 0.5), 3.0),
        ((10, -10), 1.0),  # clamped to column 1, row 0
        ((math.inf, -math.inf), 1.0),
        ((-math.inf, 0.5), 2.0),  # column 0, row 1
        ((-0.25, 0.5), 2.25),
    ],
)
def test_sample_height_of_a_small_field(scene, point, height):
    ground = scene.get_geom("ground")  # placed 2 above the origin
    np.testing.assert_allclose(ground.sample_height(batch(scene), point), [height + 2.0], rtol=1e-6)


def test_sample_height_at_nodes_and_cell_centres(scene):
    field = scene.get_geom("field")
    nodes = [(WIDE_X0 + WIDE_STEP * c, WIDE_Y0 + WIDE_STEP * r) for r in range(3) for c in range(4)]
    np.testing.assert_allclose(field.sample_height(batch(scene), nodes), WIDE.ravel(), rtol=1e-6)
    centres = [(WIDE_X0 + WIDE_STEP * (c + 0.5), WIDE_Y0 + WIDE_STEP * (r + 0.5)) for r in range(2) for c in range(3)]
    expected = [WIDE[r:r + 2, c:c + 2].mean() for r in range(2) for c in range(3)]
    np.testing.assert_allclose(field.sample_height(batch(scene, 2), centres), [expected] * 2, rtol=1e-6)


def test_sample_height_outside_the_grid_takes_the_nearest_edge(scene):
    field = scene.get_geom("field")
    points = [(0, 0), (100, 100), (WIDE_X0 + 1, -50), (50, WIDE_Y0 + 2)]
    np.testing.assert_allclose(field.sample_height(batch(scene), points), [2, 1.5, 4.25, 3.5], rtol=1e-6)
    assert math.isnan(field.sample_height(batch(scene), [math.nan, 0])[0])


def test_sample_height_is_the_bilinear_height_above_the_geometry(scene):
    # "steps" has corners 0, 1 (row 0) and 2, 3 at (-0.5, -0.5) ... (0.5, 0.5); its
    # geometry sits 2 above the origin, so every result is 2 above the blend.
    points = np.random.default_rng(1).uniform(-0.5, 0.5, (16, 2))
    u, v = points[:, 0] + 0.5, points[:, 1] + 0.5
    blend = (1 - v) * (1 - u) * 0 + (1 - v) * u * 1 + v * (1 - u) * 2 + v * u * 3
    heights = scene.get_geom("ground").sample_height(batch(scene), points)
    np.testing.assert_allclose(heights, blend + 2, rtol=1e-5)


@pytest.mark.parametrize(
    "n, xy_shape, result_shape, per_world",
    [
        (3, (5, 2), (3, 5), False),
        (3, (3, 5, 2), (3, 5), True),
        (3, (3, 2), (3, 3), False),
        (3, (4, 5, 2), (3, 20), False),
        (3, (3, 2, 2, 2), (3, 4), True),
        (None, (2,), (1,), False),
        (3, (2,), (3, 1), False),
        (None, (4, 2), (4,), False),
        (3, (0, 2), (3, 0), False),
        (None, (0, 2), (0,), False),
    ],
)
def test_sample_height_point_layouts(scene, n, xy_shape, result_shape, per_world):
    field = scene.get_geom("field")
    data = batch(scene, n)
    xy = np.random.default_rng(2).uniform(-4, 4, xy_shape).astype(np.float32) + np.float32([10, 0])
    result = field.sample_height(data, xy)
    assert result.shape == result_shape and result.dtype == np.float32
    if result.size == 0:
        return
    if per_world:
        for w in range(n):
            np.testing.assert_array_equal(result[w], field.sample_height(data[w], xy[w].reshape(-1, 2)))
    else:
        single = field.sample_height(batch(scene), xy.reshape(-1, 2))
        np.testing.assert_array_equal(result.reshape(-1, single.size), np.broadcast_to(single, (max(1, n or 1), single.size)))


def test_sample_height_into_out(scene):
    data = batch(scene, 2)
    out = np.zeros((2, 3), np.float32)
    assert scene.get_geom("ground").sample_height(data, [[0, 0]] * 3, out=out) is out
    np.testing.assert_allclose(out, 3.5)
    per_world_out = np.zeros((2, 1), np.float32)
    result = scene.get_geom("ground").sample_height(data, [[[0, 0]], [[0.5, 0.5]]], out=per_world_out)
    assert result is per_world_out
    np.testing.assert_allclose(per_world_out, [[3.5], [5.0]])
    with pytest.raises(ValueError, match="output array shape"):
        scene.get_geom("ground").sample_height(data, [[0, 0]], out=out)


@pytest.mark.parametrize("xy", [np.zeros((4, 3)), np.zeros(3), np.array(1.0), [[1, 2, 3]]])
def test_sample_height_refuses_points_without_two_coordinates(scene, xy):
    with pytest.raises(ValueError) as caught:
        scene.get_geom("field").sample_height(batch(scene), xy)
    assert str(caught.value) == "xy must have shape (..., 2)"


def test_sample_height_reads_fortran_ordered_points_as_their_values(scene):
    points = np.arange(12, dtype=np.float32).reshape(2, 3, 2) / 10
    field = scene.get_geom("field")
    np.testing.assert_array_equal(field.sample_height(batch(scene), np.asfortranarray(points)),
                                  field.sample_height(batch(scene), points))


def frame_scanner(model, offsets, **kwargs):
    return tarvensim.TerrainScanner(model.get_geom("field"), model.get_link("frame"), offsets, **kwargs)


def yaw_quaternion(angle):
    return (0, 0, math.sin(angle / 2), math.cos(angle / 2))


def test_scan_gives_the_terrain_under_the_turned_offsets(scene):
    data = batch(scene, 2)
    offsets = np.array([[0, 0], [1, 0], [0, 1], [-2.5, 1.5]], np.float32)
    place_frame(scene, data, (10.2, 0.3, 9), yaw_quaternion(math.pi / 2))
    heights = frame_scanner(scene, offsets).scan(data)
    assert heights.shape == (2, 4) and heights.dtype == np.float32
    # A quarter turn maps the offset (x, y) to (-y, x).
    world_points = np.array([[10.2, 0.3], [10.2, 1.3], [9.2, 0.3], [8.7, -2.2]])
    np.testing.assert_allclose(heights, scene.get_geom("field").sample_height(data, world_points), atol=1e-5)


def test_scan_ignores_roll_and_pitch(scene):
    offsets = np.random.default_rng(4).uniform(-3, 3, (6, 2))
    level, tilted = batch(scene), batch(scene)
    turn = yaw_quaternion(0.3)
    place_frame(scene, level, (9, -0.5, 4), turn)
    # The same heading after a roll about x and a pitch about y (q = yaw * pitch * roll).
    pitch, roll = 0.4, -0.7
    cy, sy = math.cos(0.15), math.sin(0.15)
    cp, sp = math.cos(pitch / 2), math.sin(pitch / 2)
    cr, sr = math.cos(roll / 2), math.sin(roll / 2)
    q = (sr * cp * cy - cr * sp * sy, cr * sp * cy + sr * cp * sy, cr * cp * sy - sr * sp * cy, cr * cp * cy + sr * sp * sy)
    place_frame(scene, tilted, (9, -0.5, 4), q)
    scanner = frame_scanner(scene, offsets)
    np.testing.assert_allclose(scanner.scan(tilted), scanner.scan(level), atol=1e-5)


def test_scan_clearance_above_flat_terrain(scene):
    data = batch(scene, 3)
    place_frame(scene, data, (0, 20, 1))
    scanner = tarvensim.TerrainScanner(scene.get_geom("level"), scene.get_link("frame"), [[0, 0], [1, 2], [-3, 4]],
                                       output="clearance")
    np.testing.assert_allclose(scanner.scan(data), np.ones((3, 3)), atol=1e-6)


def test_scan_beyond_the_grid_takes_the_nearest_edge(scene):
    data = batch(scene)
    place_frame(scene, data, (10, 0, 5))
    np.testing.assert_allclose(frame_scanner(scene, [[50, 50], [-50, -50]]).scan(data), [1.5, 4], rtol=1e-6)


def test_scan_without_points_and_into_out(scene):
    data = batch(scene, 2)
    assert frame_scanner(scene, np.zeros((0, 2))).scan(data).shape == (2, 0)
    assert frame_scanner(scene, np.zeros((0, 2))).scan(batch(scene)).shape == (0,)
    buf = np.zeros((2, 1), np.float32)
    assert frame_scanner(scene, [[0, 0]]).scan(data, out=buf) is buf


@pytest.mark.parametrize(
    "kwargs, error, message",
    [
        ({"alignment": "Yaw"}, ValueError, 'unsupported alignment: "Yaw", expected "yaw"'),
        ({"alignment": 'y"aw\n'}, ValueError, 'unsupported alignment: "y\\"aw\\n", expected "yaw"'),
        ({"output": "depth"}, ValueError, 'unsupported output: "depth", expected "height" or "clearance"'),
        ({"offsets": [0, 1]}, ValueError, "offsets must have shape (N, 2), got [2]"),
        ({"offsets": np.zeros((2, 3))}, ValueError, "offsets must have shape (N, 2), got [2, 3]"),
        ({"offsets": np.float64(1)}, ValueError, "offsets must have shape (N, 2), got []"),
    ],
)
def test_scanner_construction_errors(scene, kwargs, error, message):
    args = {"offsets": [[0, 0]], **kwargs}
    offsets = args.pop("offsets")
    with pytest.raises(error) as caught:
        frame_scanner(scene, offsets if not isinstance(offsets, np.float64) else np.array(offsets), **args)
    assert str(caught.value) == message


def test_scanner_offsets_in_any_layout_are_read_as_their_values(scene):
    data = batch(scene, 2)
    offsets = np.array([[0, 0], [1, 0], [0, 1], [-2.5, 1.5]], np.float32)
    wide = np.zeros((4, 4), np.float32)
    wide[:, ::2] = offsets
    np.testing.assert_array_equal(frame_scanner(scene, wide[:, ::2]).scan(data),
                                  frame_scanner(scene, offsets).scan(data))


def test_scanner_refuses_other_kinds_and_models(scene):
    other = tarvensim.load_mjcf_str(GEOMETRY_SCENE)
    with pytest.raises(TypeError, match="argument 'terrain'"):
        tarvensim.TerrainScanner(scene.get_geom("marker"), scene.get_link("frame"), [[0, 0]])
    with pytest.raises(TypeError, match="argument 'frame'"):
        tarvensim.TerrainScanner(scene.get_geom("field"), scene.get_geom("torso"), [[0, 0]])
    with pytest.raises(ValueError, match="terrain and frame must belong to the same SceneModel"):
        tarvensim.TerrainScanner(scene.get_geom("field"), other.get_link("frame"), [[0, 0]])
    scanner = frame_scanner(scene, [[0, 0]])
    with pytest.raises(ValueError, match="scene data belongs to another SceneModel"):
        scanner.scan(tarvensim.SceneData(other))
