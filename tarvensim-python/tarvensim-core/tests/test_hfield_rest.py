"""Bodies dropped on height fields come to rest on the surface that
`GeomHField.sample_height` reports: spheres on vertical slides over a ramp and a bumpy
field, of several sizes, resolutions and aspects, read from binary and PNG files, and
capsules falling freely into the bumpy field's hollows.

MuJoCo 2.2.2 on the same files (0.002 s steps, 2 s): every sphere's centre at the
sampled height + r within 0.34 mm in every case (the 41 × 41 ramp: 0.0800, 0.1700,
0.2600 at x = −1.2, 0, 1.2 where the terrain is 0.06, 0.15, 0.24); the capsules of
`test_capsules_settle_into_the_hollows_of_the_bumpy_field` lie still in the hollows after 6 s
(at most 3·10⁻⁴ m/s, centres 0.032–0.040 m high)."""

import math

import numpy as np
import pytest
from PIL import Image

import tarvensim
import tarvensim.low as low
from tarvensim import vsd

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


def test_capsules_settle_into_the_hollows_of_the_bumpy_field(tmp_path):
    """Capsules tumbling into the field's two hollows, near (−π/3, 0) and (π, 0); on its
    slopes a lying capsule rolls on (in MuJoCo too), so only the hollows hold it. There
    a lying capsule rolls to and fro like a pendulum: a rigid contact has no rolling
    resistance. (MuJoCo's soft contacts damp the roll, 3·10⁻⁴ m/s after 6 s; here the
    capsules stopped only while the triangles' inner edges gave them sideways normals
    that braked them, and that made a capsule on flat ground rock.)"""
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
    heights = np.asarray(model.get_link_poses(data))[links, 2]
    final = gaps()
    print("capsules: least gap over the run (mm):", np.round(lowest * 1000, 1), "at 5 s (mm):",
          np.round(final * 1000, 2), "centres (m):", np.round(heights, 4),
          "speeds:", speeds.max(), "spins:", spins.max())
    assert np.all(lowest > -radius)  # the axis never went under the surface
    assert np.all(np.abs(final) < 1e-3)  # lying on the surface
    assert np.all(heights < 0.045)  # down in the hollows, whose bottoms are at 0 (MuJoCo: 0.032-0.040)
    assert np.all(speeds < 0.1) and np.all(spins < 0.1 / radius)


# Flat-bottomed bodies (0.5 kg, μ 1): a box of half sizes 0.1 × 0.08 × 0.05, an upright
# cylinder (r 0.08, half height 0.05), a hexagonal prism hull (circumradius 0.09, half
# height 0.05) and a capsule (r 0.03, half length 0.12) lying along x. Each is given by
# the points of its surface that can be lowest: corners, rim points, or the axis (less r).
PRISM = " ".join(f"{0.09 * math.cos(k * math.pi / 3):.6f} {0.09 * math.sin(k * math.pi / 3):.6f} {z}"
                 for z in (-0.05, 0.05) for k in range(6))
RIM = [(0.08 * math.cos(t), 0.08 * math.sin(t)) for t in np.linspace(0, 2 * math.pi, 48, endpoint=False)]
FLAT_BOTTOMS = {
    "box": ('<geom type="box" size="0.1 0.08 0.05" mass="0.5"/>', 0.05,
            [(sx * 0.1, sy * 0.08, sz * 0.05) for sx in (-1, 1) for sy in (-1, 1) for sz in (-1, 1)]),
    "cylinder": ('<geom type="cylinder" size="0.08 0.05" mass="0.5"/>', 0.05,
                 [(x, y, z) for x, y in RIM for z in (-0.05, 0.05)]),
    "hull": ('<geom type="mesh" mesh="prism" mass="0.5"/>', 0.05, np.array(PRISM.split(), float).reshape(-1, 3)),
    "capsule": ('<geom type="capsule" size="0.03 0.12" euler="0 90 0" mass="0.5"/>', 0.03,
                [(x, 0, 0) for x in np.linspace(-0.12, 0.12, 9)]),
}
# (samples a side, normalised samples of x, y over [−1, 1]², field height, body spot):
# all-zero, a ramp of slope 0.15 along x, and bumps of 4 cm.
GROUNDS = {
    "flat 11 x 11": (11, lambda x, y: 0 * x, 0.3, (0.013, -0.021)),
    "ramp 41 x 41": (41, lambda x, y: (x + 1) / 2, 0.3, (0.013, -0.021)),
    "bumps 81 x 81": (81, lambda x, y: 0.5 + 0.5 * np.sin(2 * x) * np.cos(1.5 * y), 0.04, (0.013, 0.0)),
}
# The lying capsule rolls wherever the ground across its axis is not level, as on a plane
# of that slope. Under the bumps' spot its line runs from the valley of y = 0 (x < 0) onto
# its crest (x > 0), with chord slopes across it of up to 1.2e-3 (11 samples) to 1.5e-4
# (81), and MuJoCo 2.2.2's capsule rolls there too (2.6e-2 m/s on 11 samples). So on the
# bumps it lies in the hollow's bottom, (−π/4, 0), level along and across its axis.
CAPSULE_ON_BUMPS = (-math.pi / 4, 0.0)


def rotation(quaternion):
    x, y, z, w = quaternion
    return np.array([[1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)],
                     [2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)],
                     [2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)]])


def settle_on_field(folder, shape, name, ground, solver, shift=(0.0, 0.0)):
    """The body `shape` laid 1 mm above the field `ground` named `name` (entries of
    FLAT_BOTTOMS and GROUNDS; a name starting "ramp" is a slope of 0.15) at the ground's
    spot (CAPSULE_ON_BUMPS for a capsule on bumps) moved by `shift`, 10 s at dt 0.002
    under `solver`: every 0.02 s from 5 s on, its lowest point over the terrain under it
    (along the ground's normal), its speed and its spin."""
    samples_a_side, terrain, height, spot = ground
    if shape == "capsule" and name.startswith("bumps"):
        spot = CAPSULE_ON_BUMPS
    x0, y0 = spot[0] + shift[0], spot[1] + shift[1]
    geom, half, lowest = FLAT_BOTTOMS[shape]
    x, y = np.meshgrid(np.linspace(-1, 1, samples_a_side), np.linspace(-1, 1, samples_a_side))
    path = folder / "terrain.hfield"
    heights = terrain(x, y)
    path.write_bytes(np.array(heights.shape, "<i4").tobytes() + heights.astype("<f4").tobytes())
    slope = 0.15 if name.startswith("ramp") else 0.0

    def scene(z):
        return f"""<mujoco><option timestep="0.002"/>
          <asset><hfield name="terrain" file="{path.name}" size="1 1 {height} 0.1"/>
            <mesh name="prism" vertex="{PRISM}"/></asset>
          <default><geom friction="1 0.005 0.0001"/></default>
          <worldbody><geom name="terrain" type="hfield" hfield="terrain"/>
            <body name="b" pos="{x0} {y0} {z}" euler="0 {-math.degrees(math.atan(slope))} 0"><freejoint/>{geom}</body>
          </worldbody></mujoco>"""

    model, data = load(folder, scene(1.0))
    top = float(surface(model, data, [(x0, y0)])[0])
    (folder / "scene.xml").write_text(scene(top + (half + 0.001) / math.cos(math.atan(slope))))
    world = vsd._from_mjcf_urdf_file(str(folder / "scene.xml"))
    world.simulate_option.solver_type = solver
    model = vsd.build(world)
    data = tarvensim.SceneData(model)
    link = model.get_link_index("b")
    model.step_n(data, 2500)
    gaps, speeds, spins = [], [], []
    for _ in range(250):
        model.step_n(data, 10)
        pose = np.asarray(model.get_link_poses(data))[link]
        points = pose[:3] + np.asarray(lowest, float) @ rotation(pose[3:]).T
        if shape == "capsule":  # the axis less r along the ground's normal
            points -= 0.03 * np.array([-math.sin(math.atan(slope)), 0, math.cos(math.atan(slope))])
        gaps.append(np.min(points[:, 2] - surface(model, data, points[:, :2])) * math.cos(math.atan(slope)))
        speeds.append(np.linalg.norm(np.asarray(model.get_link_linear_velocities(data))[link]))
        spins.append(np.linalg.norm(np.asarray(model.get_link_angular_velocities(data))[link]))
    return np.array(gaps), np.array(speeds), np.array(spins)


def resampled(name, samples_a_side):
    """The ground of GROUNDS named `name` sampled `samples_a_side` times a side."""
    _, terrain, height, spot = GROUNDS[name]
    return samples_a_side, terrain, height, spot


# A lying capsule on ground not level across its axis cannot come to rest: the scene's
# contacts (condim 3, MJCF's default) have no rolling rows and hold it from sliding only.
# Released from rest on the line y0, it rolls down to the hollow's bottom line y = 0 and
# up the far side like a pendulum, without slipping (v = ω·r). Energy bounds its speed:
#   ½·m·v²·(1 + k) = m·g·Δh,  v_roll = √(2·g·Δh / (1 + k)),  k = I_axis / (m·r²),
# Δh the drop from the line its axis rests on at y0 to that at y = 0. For the capsule
# (r 0.03, cylinder 0.24 long), k = (½·V_cyl + ⅖·V_ball) / (V_cyl + V_ball) = 0.486.
# Its top speed meets v_roll within 9 % at the spots and resolutions (11 to 81 samples) of
# bench/hfield_rest_table.py, within 3 % in all but one (4.60e-2 against 4.61e-2 m/s at
# (0.018, 0.038) on 11 samples).
CAPSULE_RADIUS, CAPSULE_LENGTH = 0.03, 0.24
_CYLINDER = math.pi * CAPSULE_RADIUS**2 * CAPSULE_LENGTH
_BALL = 4 / 3 * math.pi * CAPSULE_RADIUS**3
CAPSULE_ROLLING_INERTIA = (0.5 * _CYLINDER + 0.4 * _BALL) / (_CYLINDER + _BALL)


def capsule_roll_speed(folder, shift):
    """v_roll of the lying capsule of the scene in `folder` (settle_on_field's) on the bumps,
    laid at CAPSULE_ON_BUMPS moved by `shift`: from the highest ground under its axis at
    y0 to that under the hollow's bottom line y = 0."""
    model = tarvensim._load_model_from_mjcf_urdf_file(str(folder / "scene.xml"))
    data = tarvensim.SceneData(model)
    x0, y0 = CAPSULE_ON_BUMPS[0] + shift[0], CAPSULE_ON_BUMPS[1] + shift[1]
    xs = np.linspace(x0 - CAPSULE_LENGTH / 2, x0 + CAPSULE_LENGTH / 2, 9)
    drop = surface(model, data, np.c_[xs, np.full(9, y0)]).max() - surface(model, data, np.c_[xs, 0 * xs]).max()
    return math.sqrt(2 * 9.81 * max(float(drop), 0.0) / (1 + CAPSULE_ROLLING_INERTIA))


def rolls_across_its_axis(gaps, speeds, spins, roll_speed):
    """The capsule lies on the ground, rolls without slipping (|v| = |ω|·r within 10 % of
    its speed and 1e-4 m/s) and never faster than energy allows (5 % for the landing)."""
    return bool(np.all(np.abs(gaps) < 5e-4) and speeds.max() <= 1.05 * roll_speed
                and np.all(np.abs(speeds - spins * CAPSULE_RADIUS) <= 0.1 * speeds + 1e-4))


def assert_rests(label, gaps, speeds, spins):
    print(f"{label}: lowest point {min(gaps) * 1e3:.3f} … {max(gaps) * 1e3:.3f} mm,"
          f" speed ≤ {max(speeds):.2e} m/s, spin ≤ {max(spins):.2e} rad/s")
    assert np.all(np.abs(gaps) < 5e-4)
    assert max(speeds) < 1e-3
    assert max(spins) < 0.02


@pytest.mark.parametrize("solver", [vsd.SolverType.PGS, vsd.SolverType.Newton], ids=["pgs", "newton"])
@pytest.mark.parametrize("ground", GROUNDS)
@pytest.mark.parametrize("shape", FLAT_BOTTOMS)
def test_flat_bottomed_bodies_rest_on_the_field_as_on_a_plane(tmp_path, shape, ground, solver):
    """Laid 1 mm above the field, 10 s at dt 0.002: from 5 s on the lowest point stays
    within 0.5 mm of the terrain under it and the body still. Before, they sank up to
    15 mm into the field (a flat one too) and rocked at up to 1.8 rad/s, where on the
    plane of the same slope each rests 0.40-0.50 mm deep (spheres were already right)."""
    assert_rests(f"{shape} on {ground}", *settle_on_field(tmp_path, shape, ground, GROUNDS[ground], solver))


# (shape, samples a side of the bumps, shift of the spot)
MANY_POINTS_ABOUT_AS_DEEP = {
    "hull on bumps 41": ("hull", 41, (0.0, 0.0)),
    "cylinder on bumps 41, shifted": ("cylinder", 41, (0.018, 0.038)),
    "box on bumps 11, shifted": ("box", 11, (-0.041, 0.007)),
    "cylinder on bumps 11, shifted": ("cylinder", 11, (-0.035, -0.011)),
    "box on bumps 31": ("box", 31, (0.0, 0.0)),
}


@pytest.mark.parametrize("solver", [vsd.SolverType.PGS, vsd.SolverType.Newton], ids=["pgs", "newton"])
@pytest.mark.parametrize("case", MANY_POINTS_ABOUT_AS_DEEP)
def test_a_flat_bottom_keeps_the_corners_of_a_patch_about_as_deep(tmp_path, case, solver):
    """A flat bottom on the gently curved bumps meets inner points of the ground a few
    micrometres deeper than its rim. Kept first, such a point took the farthest rim point
    and then rim points of one side, and the body tipped towards the ones left out until
    another point was deepest: it rocked at 1.1-1.6e-3 m/s. Its rim is now kept. On 11
    samples a cell is as wide as the bottom, which lies across a few triangles' planes:
    corners, a grid node and the grid lines' crossings of its rim, 0.3-0.4 mm deep, and
    any four of them tipped it towards the rest (1.7-2.0e-3 m/s; MuJoCo 2.2.2 1.2-1.4e-4).
    On cells at least 0.4 of its width it now keeps eight (1-3e-6 m/s). On 31 samples (cells
    a third of the box) four left a penetrating point outside their polygon and it rocked at
    3.5e-3 m/s: where the ground under a body is not one plane (its contacts' depths are no
    affine function of place) and the first four leave such a point, it keeps eight
    (1.6-1.9e-4 m/s)."""
    shape, samples_a_side, shift = MANY_POINTS_ABOUT_AS_DEEP[case]
    ground = resampled("bumps 81 x 81", samples_a_side)
    assert_rests(case, *settle_on_field(tmp_path, shape, "bumps", ground, solver, shift))


# (samples a side of the bumps, solver): the lying capsule in the hollow's bottom, along
# the grid line y = 0, where the faces of the two sides meet in a shallow crease.
ALONG_A_CREASE = {
    "bumps 11, pgs": (11, vsd.SolverType.PGS),
    "bumps 11, newton": (11, vsd.SolverType.Newton),
    "bumps 15, newton": (15, vsd.SolverType.Newton),
    "bumps 31, newton": (31, vsd.SolverType.Newton),
    "bumps 21, pgs": (21, vsd.SolverType.PGS),
}


@pytest.mark.parametrize("case", ALONG_A_CREASE)
def test_a_capsule_along_a_crease_is_held_once_at_each_point(tmp_path, case):
    """The capsule's ends wander across the crease by micrometres (its faces rise at
    4e-3 on 11 samples). While an end was over it, the triangles of both faces held
    that point of the axis, doubling its support; the end was lifted and dropped again,
    and the capsule rattled at 1.4-2.8e-3 m/s where MuJoCo 2.2.2's rests (11 samples:
    1.4e-6 m/s). Each point of the axis is now held once, facing between the faces.
    On 21 samples the points where the axis crossed the crease and the grid lines, shallower
    than its ends, took picks from them by turns, and it rocked at 1.5e-3 m/s: it now rests
    on the deepest points of its axis (7e-7 m/s)."""
    samples_a_side, solver = ALONG_A_CREASE[case]
    ground = resampled("bumps 81 x 81", samples_a_side)
    assert_rests(case, *settle_on_field(tmp_path, "capsule", "bumps", ground, solver))


# (samples a side of the bumps, shift of the capsule's spot off the hollow's bottom line)
OFF_THE_HOLLOWS_BOTTOM = {
    "bumps 11, 38 mm off": (11, (0.018, 0.038)),
    "bumps 11, 7 mm off": (11, (-0.041, 0.007)),
    "bumps 15, 7 mm off": (15, (-0.041, 0.007)),
    "bumps 21, 21 mm off": (21, (0.007, 0.021)),
    "bumps 41, 13 mm off": (41, (0.027, -0.013)),
}


@pytest.mark.parametrize("solver", [vsd.SolverType.PGS, vsd.SolverType.Newton], ids=["pgs", "newton"])
@pytest.mark.parametrize("case", OFF_THE_HOLLOWS_BOTTOM)
def test_a_capsule_off_the_hollows_bottom_rolls_as_energy_allows(tmp_path, case, solver):
    """Laid on the cross slope of the hollow (4.4e-3 a side on 11 samples), the capsule
    rolls to and fro across the bottom line, as a rigid one without rolling resistance
    does (MuJoCo 2.2.2's rolls too): its top speed from 5 s on is v_roll within 3 %. On
    finer fields the points where its axis crossed a crease at a grazing angle swept along
    it as it drifted sideways by micrometres, and with the grid lines' crossings they took
    picks from its ends: it rocked and slipped at 1.3-3.4e-3 m/s, 9-14 % of v_roll, or was
    braked to rest. It now lies on the deepest points of its axis and rolls at v_roll there
    too."""
    samples_a_side, shift = OFF_THE_HOLLOWS_BOTTOM[case]
    ground = resampled("bumps 81 x 81", samples_a_side)
    gaps, speeds, spins = settle_on_field(tmp_path, "capsule", "bumps", ground, solver, shift)
    roll_speed = capsule_roll_speed(tmp_path, shift)
    print(f"{case}: top speed {speeds.max():.3e} m/s, v_roll {roll_speed:.3e} m/s,"
          f" lowest point {gaps.min() * 1e3:.3f} … {gaps.max() * 1e3:.3f} mm")
    assert rolls_across_its_axis(gaps, speeds, spins, roll_speed)
    assert speeds.max() >= 0.97 * roll_speed
