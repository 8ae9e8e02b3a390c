"""RenderGizmos: what the render client records for each call, the arguments it refuses
and the order of its checks, and the shapes a window shows."""

import math
import sys

import numpy as np
import pytest

import tarvensim
from tarvensim import render
from tarvensim.render import Color

pytestmark = pytest.mark.usefixtures("no_validation_messages")

ONE_BOX = """
<mujoco>
  <worldbody>
    <geom type="box" size="0.1 0.1 0.1"/>
  </worldbody>
</mujoco>
"""

C = math.sqrt(0.5)
WHITE = (1.0, 1.0, 1.0, 1.0)
IDENTITY = (0.0, 0.0, 0.0, 1.0)
ORIGIN = (0.0, 0.0, 0.0)


@pytest.fixture(scope="module")
def probe():
    """The test module that reads what a render app's client has recorded."""
    from conftest import module_dir

    fixtures = str(module_dir().parent / "test-fixtures")
    sys.path.insert(0, fixtures)
    try:
        import gizmos_probe

        yield gizmos_probe
    finally:
        sys.path.remove(fixtures)


@pytest.fixture(scope="module")
def app(headless_app):
    headless_app.launch(tarvensim.load_mjcf_str(ONE_BOX))
    return headless_app


@pytest.fixture
def gizmos(app):
    """The app's gizmos with nothing recorded: a sync sends what earlier tests left."""
    app.sync(None)
    return app.gizmos


def recorded(probe, app):
    """(draws, settings) recorded since the last sync: each draw a dict of kind, shape
    data, rotation (x, y, z, w), position and colour; each setting (kind, value)."""
    return probe.recorded(app)


def approx(values):
    return pytest.approx(values, abs=1e-6)


def see_through_red():
    red = Color.rgb(1.0, 0.0, 0.0)
    red.a = 0.5
    return red


@pytest.mark.parametrize(
    "call, kind, shape, rot, pos, color",
    [
        (lambda g: g.draw_sphere(0.5, [0, 0, 1]), 0, (0.5,), IDENTITY, (0, 0, 1), WHITE),
        (lambda g: g.draw_cuboid([2, 4, 6], (1, 2, 3), (1, 1, 1, 1)), 1, (1, 2, 3), (0.5, 0.5, 0.5, 0.5), (1, 2, 3),
         WHITE),
        (lambda g: g.draw_cuboid(np.array([2.0, 4.0, 6.0]), np.array([1, 2, 3], np.float32), (0, 0, 0, 2)), 1,
         (1, 2, 3), IDENTITY, (1, 2, 3), WHITE),
        (lambda g: g.draw_cylinder(0.25, 0.1, [0, 0, 0], [0, 0, 0, 1]), 2, (0.1, 0.25), (C, 0, 0, C), ORIGIN, WHITE),
        # √½ · (w + x, y + z, z − y, w − x) of (½, ½, ½, ½).
        (lambda g: g.draw_capsule(0.3, 0.2, [0, 0, 0], [1, 1, 1, 1], see_through_red()), 3, (0.2, 0.3),
         (C, C, 0, 0), ORIGIN, (1, 0, 0, 0.5)),
        (lambda g: g.draw_rect(2, 1, [0, 0, 0], [0, 0, 0, 1]), 4, (2, 1), IDENTITY, ORIGIN, WHITE),
        (lambda g: g.draw_grid([1, 0, 0], [0, 0, 0, 1]), 5, (2, 2, 2, 1, 1, 1), IDENTITY, (1, 0, 0), WHITE),
        (lambda g: g.draw_grid([0, 0, 0], [0, 0, 0, 1], x_count=3, z_count=0, spacing=[0.5, 1, 2]), 5,
         (3, 2, 0, 0.5, 1, 2), IDENTITY, ORIGIN, WHITE),
        (lambda g: g.draw_ray([1, 2, 3], [0, 0, 1]), 6, ((1, 2, 3), (0, 0, 1)), IDENTITY, ORIGIN, WHITE),
        (lambda g: g.draw_line(start=[1, 2, 3], end=[4, 5, 6], color=see_through_red()), 7, ((1, 2, 3), (4, 5, 6)),
         IDENTITY, ORIGIN, (1, 0, 0, 0.5)),
        (lambda g: g.draw_arrow([0, 0, 0], [0, 0, 1]), 8, ((0, 0, 0), (0, 0, 1)), IDENTITY, ORIGIN, WHITE),
        (lambda g: g.draw_axes(), 9, (1.0, IDENTITY, ORIGIN), IDENTITY, ORIGIN, WHITE),
        (lambda g: g.draw_axes([1, 2, 3], [0, 0, 0, 3], 2), 9, (2.0, IDENTITY, (1, 2, 3)), IDENTITY, ORIGIN, WHITE),
    ],
    ids=["sphere", "cuboid", "cuboid-arrays", "cylinder", "capsule", "rect", "grid", "grid-keywords", "ray", "line",
         "arrow", "axes", "axes-given"],
)
def test_each_call_records_one_shape(app, gizmos, probe, call, kind, shape, rot, pos, color):
    assert call(gizmos) is None
    draws, settings = recorded(probe, app)
    assert settings == [] and len(draws) == 1
    (draw,) = draws
    assert draw["kind"] == kind
    flat = lambda t: [x for item in t for x in (flat(item) if isinstance(item, tuple) else [item])]  # noqa: E731
    assert flat(draw["shape"]) == approx(flat(shape))
    assert draw["rot"] == approx(rot) and draw["pos"] == approx(pos) and draw["color"] == approx(color)


def test_a_sync_sends_the_records_and_leaves_none(app, gizmos, probe):
    gizmos.draw_line([0, 0, 0], [1, 0, 0])
    gizmos.joint_size = 0.5
    app.sync(None)
    assert recorded(probe, app) == ([], [])


def test_each_access_gives_a_new_object(app):
    assert app.gizmos is not app.gizmos and type(app.gizmos) is render.RenderGizmos


@pytest.mark.parametrize(
    "name, value, setting",
    [
        ("draw_collider", True, (0, True)),
        ("draw_convex_collider", np.bool_(True), (1, True)),
        ("draw_joint", False, (2, False)),
        ("draw_site", True, (3, True)),
        ("collider_color", Color.rgb(0.25, 0.5, 1.0), (4, [0.25, 0.5, 1.0])),
        ("joint_color", Color.rgb(0.0, 0.5, 1.0), (5, [0.0, 0.5, 1.0, 1.0])),
        ("line_width", 80, (6, 50.0)),
        ("line_width", -1, (6, 0.0)),
        ("line_width", 2.5, (6, 2.5)),
        ("joint_size", 0.25, (7, 0.25)),
    ],
)
def test_each_property_records_one_setting(app, gizmos, probe, name, value, setting):
    setattr(gizmos, name, value)
    assert recorded(probe, app) == ([], [setting])


def test_repeated_settings_are_all_recorded_in_order(app, gizmos, probe):
    gizmos.joint_size = 0.2
    gizmos.joint_size = 0.4
    gizmos.draw_site = True
    assert recorded(probe, app)[1] == [(7, pytest.approx(0.2)), (7, pytest.approx(0.4)), (3, True)]


def with_alpha(alpha):
    color = Color.white()
    color.a = alpha
    return color


RANGE = "Color must be in the range 0.0..=1.0:"


@pytest.mark.parametrize(
    "call, error, message",
    [
        (lambda g: g.draw_line([0, 0, 0], [1, 1, 1], with_alpha(1.5)), ValueError,
         RANGE + "[1.0, 1.0, 1.0, 1.5]"),
        (lambda g: g.draw_sphere(1, [0, 0, 0], with_alpha(float("nan"))), ValueError, RANGE + "[1.0, 1.0, 1.0, NaN]"),
        (lambda g: g.draw_ray([0, 0, 0], [1, 1, 1], Color.rgb(-0.5, 0, 0)), ValueError,
         RANGE + "[-0.5, 0.0, 0.0, 1.0]"),
        (lambda g: setattr(g, "joint_color", with_alpha(2)), ValueError, RANGE + "[1.0, 1.0, 1.0, 2.0]"),
        (lambda g: g.draw_sphere(1, [0, 0]), ValueError, "expected a sequence of length 3 (got 2)"),
        (lambda g: g.draw_sphere(1, np.zeros((1, 3))), ValueError, "expected a sequence of length 3 (got 1)"),
        (lambda g: g.draw_cuboid([1, 1, 1], [0, 0, 0], [0, 0, 1]), ValueError,
         "expected a sequence of length 4 (got 3)"),
        # The spacing is converted before the position.
        (lambda g: g.draw_grid([0], [0, 0, 0, 1], spacing=[1, 1]), ValueError,
         "expected a sequence of length 3 (got 2)"),
        (lambda g: g.draw_sphere(1, 5), TypeError, "expected a sequence of float, got int"),
        (lambda g: g.draw_sphere(1, "xyz"), TypeError, "expected a sequence of float, got str"),
        (lambda g: g.draw_sphere(1, [0, "a", 0]), TypeError, "expected float, got str"),
        (lambda g: g.draw_sphere("1", [0, 0, 0]), TypeError, "argument 'radius': must be real number, not str"),
        # Scalars and the colour come before the sequences.
        (lambda g: g.draw_line([0], [0], "red"), TypeError,
         "argument 'color': 'str' object cannot be converted to 'Color'"),
        (lambda g: g.draw_grid([0, 0, 0], [0, 0, 0, 1], x_count=-1), OverflowError,
         "x_count must be >= 0, got -1"),
        (lambda g: g.draw_grid([0, 0, 0], [0, 0, 0, 1], y_count=2**32), OverflowError,
         "argument 'y_count': out of range integral type conversion attempted"),
        (lambda g: g.draw_grid([0, 0, 0], [0, 0, 0, 1], z_count=1.5), TypeError,
         "argument 'z_count': 'float' object cannot be interpreted as an integer"),
        (lambda g: g.draw_cylinder(1, 1, [0, 0, 0], [0, 0, 0, 0]), ValueError, "quaternion must be non-zero"),
        # The rotation is normalised before the colour is checked.
        (lambda g: g.draw_rect(1, 1, [0, 0, 0], [0, 0, 0, 0], with_alpha(1.5)), ValueError,
         "quaternion must be non-zero"),
        (lambda g: setattr(g, "draw_joint", 1), TypeError,
         "flag: expected bool, got int"),
        (lambda g: setattr(g, "line_width", "wide"), TypeError, "argument 'width': must be real number, not str"),
        (lambda g: setattr(g, "joint_size", None), TypeError, "argument 'size': must be real number, not NoneType"),
        (lambda g: setattr(g, "collider_color", (1, 0, 0)), TypeError,
         "argument 'color': 'tuple' object cannot be converted to 'Color'"),
        # Python words a missing getter itself.
        (lambda g: g.line_width, AttributeError, None),
        (lambda g: delattr(g, "draw_site"), AttributeError, "can't delete attribute"),
        (lambda g: render.RenderGizmos(), TypeError, "No constructor defined for RenderGizmos"),
    ],
    ids=["alpha", "nan", "negative", "joint-colour", "two-numbers", "row-array", "three-for-rotation",
         "spacing-first", "not-a-sequence", "a-string", "not-a-number", "radius", "colour-kind", "negative-count",
         "huge-count", "float-count", "zero-quaternion", "zero-quaternion-first", "int-flag", "width", "size",
         "colour-tuple", "write-only", "delete", "construct"],
)
def test_refused_arguments_record_nothing(app, gizmos, probe, call, error, message):
    with pytest.raises(error) as raised:
        call(gizmos)
    assert message is None or str(raised.value) == message
    assert recorded(probe, app) == ([], [])


def test_a_closed_app_refuses_draws_first_and_drops_settings(render_environment):
    app = render.RenderApp(headless=True)
    gizmos = app.gizmos
    app.close()
    for draw in (lambda: gizmos.draw_line([0, 0, 0], [1, 1, 1], with_alpha(1.5)),
                 lambda: gizmos.draw_ray([0, 0, 0], [1, 0, 0])):
        with pytest.raises(render.RenderClosedError, match="^Render app is closed$"):
            draw()
    gizmos.draw_joint = True
    gizmos.joint_color = with_alpha(1.5)
    gizmos.line_width = 3
    # Arguments are still converted first.
    with pytest.raises(TypeError, match="^flag: expected bool, got int$"):
        gizmos.draw_site = 0


# ---- in a window -------------------------------------------------------------------

# The child draws a green cuboid, 0.8 m on a side, centred at (0, 0, 0.4) in an empty
# world, looked at by the system camera, captures the window, then syncs without draws
# and captures again; it saves the camera pose and both pictures for the checks here.
CUBOID_CENTRE = np.array([0.0, 0.0, 0.4])
CUBOID_HALF = 0.4
WINDOW_CHILD = """
    import os
    import time
    import numpy as np
    import tarvensim
    from tarvensim import render
    import window_support as ws

    model = tarvensim.load_mjcf_str('<mujoco><visual><global fovy="45"/></visual><worldbody/></mujoco>')
    app = render.RenderApp(headless=False)
    app.launch(model)
    window = ws.wait_for_window("TarvenRender")
    app.system_camera.set_view([0, 0, 0.4], 5.0, -20.0, 90.0)
    # The service reports the camera's pose once it has moved there; wait until the
    # mirror has held one pose for ten syncs.
    start, pose, steady = app.system_camera.pose.copy(), None, 0
    for _ in range(500):
        if steady == 10:
            break
        app.sync(None)
        time.sleep(0.02)
        now = app.system_camera.pose.copy()
        steady = steady + 1 if pose is not None and np.array_equal(now, pose) and not np.array_equal(now, start) else 0
        pose = now
    gizmos = app.gizmos
    gizmos.line_width = 3

    def capture(draw):
        for _ in range(10):
            draw()
            app.sync(None)
            time.sleep(0.02)
        draw()
        task = app.system_camera.capture()
        app.sync(None, wait=True)
        return task.take_image().pixels

    green = render.Color.rgb(0.0, 1.0, 0.0)
    drawn = capture(lambda: gizmos.draw_cuboid([0.8, 0.8, 0.8], [0, 0, 0.4], [0, 0, 0, 1], green))
    cleared = capture(lambda: None)
    np.savez(os.environ["GIZMO_PICTURES"], pose=pose, drawn=drawn, cleared=cleared)
    ws.close_window(window)
"""

# Where the system camera draws in the 1280 × 720 window: the editor's viewport, the
# right half of the default layout (the hidden left panel and the 1-pixel divider take
# columns 0–640) below the title bar and the viewport's tab bar (rows 0–61), inside a
# 1-pixel frame.
VIEW_LEFT, VIEW_TOP, VIEW_WIDTH, VIEW_HEIGHT = 641, 62, 638, 657
FOVY = math.radians(45.0)


def rotate(q, v):
    """v turned by the unit quaternion q = (x, y, z, w): v + 2w(u × v) + 2u × (u × v), u = (x, y, z)."""
    u, w = np.array(q[:3], float), float(q[3])
    return v + 2.0 * w * np.cross(u, v) + 2.0 * np.cross(u, np.cross(u, v))


def project(pose, point):
    """The window pixel (column, row) of a world point, by hand.

    With the camera at c, right r = R·(1, 0, 0), up u = R·(0, 1, 0) and forward
    f = R·(0, 0, −1), a point p at q = p − c and depth d = q·f lands at
        column = left + width/2 + s·(q·r)/d,   row = top + height/2 − s·(q·u)/d,
    s = (height/2) / tan(fovy/2): the vertical field of view spans the view's height.
    """
    c, rotation = np.array(pose[:3], float), pose[3:]
    right, up = rotate(rotation, np.array([1.0, 0, 0])), rotate(rotation, np.array([0, 1.0, 0]))
    forward = rotate(rotation, np.array([0, 0, -1.0]))
    q = np.asarray(point, float) - c
    d = q @ forward
    s = (VIEW_HEIGHT / 2) / math.tan(FOVY / 2)
    return VIEW_LEFT + VIEW_WIDTH / 2 + s * (q @ right) / d, VIEW_TOP + VIEW_HEIGHT / 2 - s * (q @ up) / d


def cuboid_edges():
    """The twelve edges as pairs of corners: corners differing in one coordinate."""
    corners = [CUBOID_CENTRE + CUBOID_HALF * np.array([x, y, z]) for x in (-1, 1) for y in (-1, 1) for z in (-1, 1)]
    return [(a, b) for i, a in enumerate(corners) for b in corners[i + 1:] if np.count_nonzero(a != b) == 1]


def green_mask(pixels):
    rgb = pixels[..., :3].astype(int)
    return (rgb[..., 1] >= 100) & (rgb[..., 1] - np.maximum(rgb[..., 0], rgb[..., 2]) >= 80)


def distance_to_segment(points, a, b):
    ab = b - a
    t = np.clip(((points - a) @ ab) / (ab @ ab), 0.0, 1.0)
    return np.linalg.norm(points - (a + t[:, None] * ab), axis=1)


def test_a_system_camera_capture_shows_the_cuboid_where_its_corners_project(run_in_window, tmp_path):
    pictures = tmp_path / "pictures.npz"
    run_in_window(WINDOW_CHILD, env={"GIZMO_PICTURES": str(pictures)})
    saved = np.load(pictures)
    pose, drawn, cleared = saved["pose"], saved["drawn"], saved["cleared"]
    assert drawn.shape == (720, 1280, 4)
    edges = [(np.array(project(pose, a)), np.array(project(pose, b))) for a, b in cuboid_edges()]
    green = green_mask(drawn)

    # Every edge is drawn along its projection: green within 2 pixels of points along it.
    for a, b in edges:
        for t in (0.25, 0.5, 0.75):
            column, row = (a + t * (b - a)).astype(int)
            assert green[row - 2:row + 3, column - 2:column + 3].any(), (a, b, t)
    # And nowhere else: every green pixel lies within 3 pixels of a projected edge.
    rows, columns = np.nonzero(green)
    centres = np.stack([columns + 0.5, rows + 0.5], axis=1)
    nearest = np.min([distance_to_segment(centres, a, b) for a, b in edges], axis=0)
    assert nearest.max() <= 3.0

    # The middle of the top front edge, (0, −0.4, 0.8): the line's linear green 1.0 is
    # written to the sRGB window as 255·(1.055·1.0^(1/2.4) − 0.055) = 255.
    column, row = np.array(project(pose, [0.0, -0.4, 0.8])).astype(int)
    assert drawn[row - 1:row + 2, column - 1:column + 2, 1].max() >= 253

    # The sync without draws took the shapes away.
    assert not green_mask(cleared).any()
