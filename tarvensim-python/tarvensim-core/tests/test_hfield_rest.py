"""Bodies dropped on height fields come to rest on the surface that
`GeomHField.sample_height` reports: spheres on vertical slides over a ramp and a bumpy
field, of several sizes, resolutions and aspects, read from binary and PNG files, and
capsules falling freely onto the bumpy field.

MuJoCo 2.2.2 on the same files (0.002 s steps, 2 s): every sphere's centre at the
sampled height + r within 0.34 mm in every case (the 41 × 41 ramp: 0.0800, 0.1700,
0.2600 at x = −1.2, 0, 1.2 where the terrain is 0.06, 0.15, 0.24); the capsules of
`test_capsules_come_to_rest_on_the_bumpy_field` lie still in the hollows after 6 s
(at most 3·10⁻⁴ m/s, centres 0.032–0.040 m high)."""

import math

import numpy as np
import pytest
from PIL import Image

import tarvensim
import tarvensim.low as low

RADIUS = 0.02
DROP = 0.5  # above the top of the field


def ramp_x(x, y):
    return x + 0 * y


def ramp_y(x, y):
    return y + 0 * x


def bumps(x, y):
    return 0.5 + 0.5 * np.sin(1.5 * x) * np.cos(y)


def samples(terrain, size, nrow, ncol):
    """The terrain at the nodes, row 0 at −y: column i at x = −size_x + 2·size_x·i/(ncol − 1)."""
    x, y = np.meshgrid(np.linspace(-size[0], size[0], ncol), np.linspace(-size[1], size[1], nrow))
    return terrain(x, y)


def write_field(folder, name, heights, file_format):
    if file_format == "hfield":  # int32 nrow, int32 ncol, then float32 samples, row 0 first
        path = folder / f"{name}.hfield"
        path.write_bytes(np.array(heights.shape, "<i4").tobytes() + heights.astype("<f4").tobytes())
    else:  # 8-bit grey; the image's top row is the +y edge
        path = folder / f"{name}.png"
        grey = np.round((heights - heights.min()) / np.ptp(heights) * 255).astype(np.uint8)
        Image.fromarray(grey[::-1]).save(path)
    return path


def field_mjcf(path, size, bodies):
    return f"""<mujoco><option timestep="0.002"/>
      <asset><hfield name="terrain" file="{path.name}" size="{size[0]} {size[1]} {size[2]} 0.1"/></asset>
      <worldbody><geom name="terrain" type="hfield" hfield="terrain"/>{bodies}</worldbody></mujoco>"""


def slid_spheres(points, top):
    return "".join(f"""<body name="s{k}" pos="{x} {y} {top + DROP}"><joint type="slide" axis="0 0 1"/>
        <geom type="sphere" size="{RADIUS}"/></body>""" for k, (x, y) in enumerate(points))


def load(folder, text):
    path = folder / "scene.xml"
    path.write_text(text)
    model = tarvensim._load_model_from_mjcf_urdf_file(str(path))
    return model, tarvensim.SceneData(model)


def surface(model, data, xy):
    return model.get_geom("terrain").sample_height(data, np.asarray(xy, np.float32).reshape(-1, 2))


ISSUE_POINTS = [(x, y) for x in (-1.2, 0.0, 1.2) for y in (-1.2, 0.0, 1.2)]
OFF_GRID = [(-2.45, -1.6), (-0.7, 0.33), (1.3, 2.1), (2.9, -0.8), (0.05, -2.5), (-3.1, 1.05)]

# (terrain, file format, nrow, ncol, size x, y, z, sphere points)
CASES = {
    "ramp 41 x 41, binary": (ramp_x, "hfield", 41, 41, (2, 2, 0.3), ISSUE_POINTS),
    "ramp 41 x 41, PNG": (ramp_x, "png", 41, 41, (2, 2, 0.3), ISSUE_POINTS),
    "ramp along y 21 x 61, PNG": (ramp_y, "png", 21, 61, (3, 1, 0.4), [(-2.2, -0.6), (0.4, 0.1), (2.5, 0.75)]),
    "bumps 61 x 81, binary": (bumps, "hfield", 61, 81, (4, 3, 0.3), OFF_GRID),
    "bumps 81 x 61 over 3 x 4, PNG": (bumps, "png", 81, 61, (3, 4, 0.3), [(y, x) for x, y in OFF_GRID]),
    "bumps 31 x 161, binary": (bumps, "hfield", 31, 161, (4, 3, 0.3), OFF_GRID),
}


@pytest.mark.parametrize("case", CASES)
def test_spheres_rest_on_the_sampled_surface(tmp_path, case):
    terrain, file_format, nrow, ncol, size, points = CASES[case]
    path = write_field(tmp_path, "terrain", samples(terrain, size, nrow, ncol), file_format)
    model, data = load(tmp_path, field_mjcf(path, size, slid_spheres(points, size[2])))
    low.enable_immediate_raycast(model)
    model.step_n(data, 1000)
    links = [model.get_link_index(f"s{k}") for k in range(len(points))]
    centres = np.asarray(model.get_link_poses(data))[links, :3]
    speeds = np.linalg.norm(np.asarray(model.get_link_linear_velocities(data))[links], axis=1)
    gaps = centres[:, 2] - RADIUS - surface(model, data, points)
    print(case, "gaps over the surface (mm):", np.round(gaps * 1000, 2), "speeds:", speeds.max())
    np.testing.assert_allclose(centres[:, :2], points, atol=1e-6)
    assert np.all(np.abs(gaps) < 3e-3)
    assert np.all(speeds < 1e-3)
    # Rays cast down beside the spheres meet the sampled surface (the triangles and
    # the bilinear blend part by under 1 mm in the bumps' cells).
    beside = np.asarray(points) + [0.1, 0.05]
    hits = [low.raycast_closest(model, data, low.RaycastInfo(low.Ray([x, y, size[2] + 1], [0, 0, -1])))
            for x, y in beside]
    assert all(hit.collider_index == model.low.get_collider_indices("terrain")[0] for hit in hits)
    np.testing.assert_allclose([size[2] + 1 - hit.distance for hit in hits], surface(model, data, beside), atol=1e-3)


def capsule_axis_points(pose, half_length, count=9):
    """Points along a capsule's axis (its local z) in world space."""
    x, y, z, w = pose[3:]
    axis = np.array([2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y)])
    return pose[:3] + np.outer(np.linspace(-half_length, half_length, count), axis)


def test_capsules_come_to_rest_on_the_bumpy_field(tmp_path):
    """Capsules tumbling into the field's two hollows, near (−π/3, 0) and (π, 0); on its
    slopes a lying capsule rolls on (in MuJoCo too), so only the hollows hold it."""
    size, radius, half = (4, 3, 0.3), 0.03, 0.12
    path = write_field(tmp_path, "terrain", samples(bumps, size, 61, 81), "hfield")
    drops = [(-1.05, 0.0, 1.5708, 0.0), (-1.0, 0.1, 1.5708, 0.8), (3.1, 0.05, 1.5708, 1.6), (3.2, -0.1, 1.2, 0.3),
             (-1.1, -0.15, 0.4, 2.0)]
    bodies = "".join(f"""<body name="c{k}" pos="{x} {y} {size[2] + DROP}" euler="{tilt} 0 {yaw}"><freejoint/>
        <geom type="capsule" size="{radius} {half}"/></body>""" for k, (x, y, tilt, yaw) in enumerate(drops))
    model, data = load(tmp_path, field_mjcf(path, size, bodies))
    links = [model.get_link_index(f"c{k}") for k in range(len(drops))]

    def gaps():
        """Per capsule, the least height of its axis less r over the sampled surface."""
        poses = np.asarray(model.get_link_poses(data))[links]
        axes = [capsule_axis_points(pose, half) for pose in poses]
        return np.array([np.min(p[:, 2] - radius - surface(model, data, p[:, :2])) for p in axes])

    lowest = np.full(len(drops), math.inf)
    for _ in range(50):
        model.step_n(data, 50)
        lowest = np.minimum(lowest, gaps())
    speeds = np.linalg.norm(np.asarray(model.get_link_linear_velocities(data))[links], axis=1)
    spins = np.linalg.norm(np.asarray(model.get_link_angular_velocities(data))[links], axis=1)
    final = gaps()
    print("capsules: least gap over the run (mm):", np.round(lowest * 1000, 1), "at rest (mm):",
          np.round(final * 1000, 2), "speeds:", speeds.max(), "spins:", spins.max())
    assert np.all(lowest > -radius)  # the axis never went under the surface
    assert np.all(np.abs(final) < 3e-3)
    assert np.all(speeds < 1e-3) and np.all(spins < 0.05)
