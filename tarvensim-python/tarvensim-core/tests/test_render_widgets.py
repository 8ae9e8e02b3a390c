"""Widgets from Python: `Layout` and its lengths, the checks every widget call makes,
and, in a window, what a widget call does and where the widgets appear."""

import numpy as np
import pytest

import tarvensim
from tarvensim import render
from render_support import REPO_ROOT

pytestmark = pytest.mark.usefixtures("no_validation_messages")

BOX_ON_PLANE = REPO_ROOT / "testdata" / "render" / "box_on_plane.xml"
HEADLESS = "Widgets are unavailable in headless render mode"
VAL_MESSAGE = "Invalid Val value: {}. Expected format: '50','50px', '50%', or 'auto'"
FIELDS = ("left", "right", "top", "bottom", "width", "height")


@pytest.fixture(scope="module")
def model():
    return tarvensim.load_mjcf_str(BOX_ON_PLANE.read_text())


@pytest.fixture(scope="module")
def app(headless_app, model):
    headless_app.launch(model)
    return headless_app


def test_layout_keeps_each_length_as_given_and_defaults_to_auto():
    assert [getattr(render.Layout(), name) for name in FIELDS] == ["auto"] * 6
    layout = render.Layout(50, "2%", top=1.5)
    assert (layout.left, layout.right, layout.top, layout.bottom) == (50, "2%", 1.5, "auto")
    assert type(layout.left) is int
    marker = object()
    layout.width, layout.height = marker, None
    assert layout.width is marker and layout.height is None
    with pytest.raises(AttributeError, match="can't delete attribute"):
        del layout.left


# Lengths are converted when a layout reaches a widget call, before the headless check:
# a usable one gets as far as that check.
@pytest.mark.parametrize("value", [50, 12.5, True, np.float32(3), "50", "50px", " 50PX ", "50%", "AUTO", "-1e1px",
                                   "+.5%", "inf", "NaNpx"])
def test_a_usable_length_reaches_the_headless_check(app, model, value):
    with pytest.raises(RuntimeError, match=HEADLESS):
        app.widgets.create_camera_viewport(model.cameras["front"], render.Layout(left=value))


@pytest.mark.parametrize("value, error, message", [
    ("50 px", ValueError, "Invalid pixel value: 50 px"),
    ("px", ValueError, "Invalid pixel value: px"),
    ("%", ValueError, "Invalid percentage value: %"),
    (" 5 0% ", ValueError, "Invalid percentage value:  5 0% "),
    ("abc", ValueError, VAL_MESSAGE.format("abc")),
    ("1e", ValueError, VAL_MESSAGE.format("1e")),
    ("nan(1)", ValueError, VAL_MESSAGE.format("nan(1)")),
    ("", ValueError, VAL_MESSAGE.format("")),
    # A str with no UTF-8 form is quoted with its lone surrogate escaped.
    ("\udcff", ValueError, VAL_MESSAGE.format("\\udcff")),
    ("5\udcffpx", ValueError, "Invalid pixel value: 5\\udcffpx"),
    ([50], TypeError, "Val must be string, int, or float"),
    (None, TypeError, "Val must be string, int, or float"),
])
def test_an_unusable_length_is_refused_by_both_create_calls(app, model, value, error, message):
    layout = render.Layout()
    layout.bottom = value
    image = app.create_image(np.zeros((2, 2, 4), np.uint8))
    for create in (lambda: app.widgets.create_camera_viewport(model.cameras["front"], layout),
                   lambda: app.widgets.create_image_widget(image, layout)):
        with pytest.raises(error) as raised:
            create()
        assert str(raised.value) == message


def test_the_first_unusable_length_in_field_order_is_reported(app, model):
    layout = render.Layout(top="top?", left="left?", height=[])
    with pytest.raises(ValueError, match=r"^Invalid Val value: left\?\."):
        app.widgets.create_camera_viewport(model.cameras["front"], layout)


def test_argument_kinds_are_checked_first(app, model):
    camera = model.cameras["front"]
    cases = [
        (lambda: app.widgets.create_camera_viewport("front"), TypeError, "camera"),
        (lambda: app.widgets.create_camera_viewport(camera, layout={"left": 5}), TypeError, "layout"),
        (lambda: app.widgets.create_camera_viewport(camera, render.Layout(left="x"), sim_world_index="0"), TypeError,
         "sim_world_index"),
        (lambda: app.widgets.create_camera_viewport(camera, sim_world_index=-1), OverflowError,
         "^sim_world_index must be >= 0, got -1$"),
        (lambda: app.widgets.create_image_widget(np.zeros((2, 2, 4), np.uint8)), TypeError, "image"),
    ]
    for call, error, named in cases:
        with pytest.raises(error, match=named):
            call()


def test_headless_create_calls_fail_and_clear_succeeds(app, model):
    image = app.create_image(np.zeros((2, 2, 3), np.uint8))
    with pytest.raises(RuntimeError, match=HEADLESS):
        app.widgets.create_image_widget(image)
    with pytest.raises(RuntimeError, match=HEADLESS):
        app.widgets.create_camera_viewport(model.cameras["front"], sim_world_index=3)
    assert app.widgets.clear() is None


def test_a_closed_app_refuses_widget_calls_after_the_layout_check(render_environment, model):
    closed = render.RenderApp(headless=True)
    closed.close()
    camera = model.cameras["front"]
    with pytest.raises(ValueError, match="Invalid Val value: abc"):
        closed.widgets.create_camera_viewport(camera, render.Layout(width="abc"))
    with pytest.raises(render.RenderClosedError, match="Render app is closed"):
        closed.widgets.create_camera_viewport(camera, render.Layout(width="5%"))
    with pytest.raises(render.RenderClosedError, match="Render app is closed"):
        closed.widgets.clear()


def test_the_widgets_submodule_holds_the_two_widget_classes():
    import tarvensim.render.widgets as widgets

    assert render.widgets is widgets
    assert widgets.__name__ == "tarvensim.render.widgets"
    for cls in (widgets.CameraViewport, widgets.ImageWidget, render.RenderWidgets):
        with pytest.raises(TypeError, match=f"No constructor defined for {cls.__name__}"):
            cls()


# ---- in a window -------------------------------------------------------------------

WINDOWED_APP = """
    import numpy as np
    import pytest
    import tarvensim
    from tarvensim import render
    from render_support import REPO_ROOT
    import window_support as ws

    model = tarvensim.load_mjcf_str((REPO_ROOT / "testdata/render/box_on_plane.xml").read_text())
    model.cameras["front"].set_render_target("image", 64, 48)
    data = tarvensim.SceneData(model)
    tarvensim.forward_kinematic(model, data)
    app = render.RenderApp(headless=False)
    app.launch(model)
    window = ws.wait_for_window("TarvenRender")

    def solid(rgb, side):
        pixels = np.full((side, side, 4), 255, np.uint8)
        pixels[..., :3] = rgb
        return pixels
"""


def test_widget_calls_in_a_window(run_in_window):
    process = run_in_window(WINDOWED_APP + """
    front, top = model.cameras["front"], model.cameras["top"]
    image = app.create_image(solid((0, 0, 255), 4))
    other = app.create_image(solid((0, 255, 0), 4))
    shown = app.widgets.create_image_widget(image, render.Layout(left=10))
    shown.update(layout=render.Layout(top="5%"))
    with pytest.raises(ValueError, match="Invalid percentage value: x%"):
        shown.update(layout=render.Layout(top="x%"))
    viewport = app.widgets.create_camera_viewport(front, render.Layout(width=74, height=58), sim_world_index=0)
    viewport.update(camera=top, sim_world_index=0)
    assert viewport.camera is top
    app.sync(data)

    for widget in (shown, viewport):
        widget.remove()
        widget.remove()  # already gone: nothing
        with pytest.raises(RuntimeError, match="^The widget has been destroyed$"):
            widget.update()
    # A destroyed viewport takes the new camera all the same; an image widget keeps its image.
    with pytest.raises(RuntimeError, match="The widget has been destroyed"):
        viewport.update(camera=front)
    assert viewport.camera is front
    with pytest.raises(RuntimeError, match="The widget has been destroyed"):
        shown.update(image=other)
    assert shown.image is image

    # A captured picture is the Python object's own until a widget shows it.
    task = app.get_camera(0).capture()
    app.sync(data, wait=True)
    captured = task.take_image()
    kept = app.widgets.create_image_widget(captured)
    assert kept.image is captured
    app.widgets.clear()
    with pytest.raises(RuntimeError, match="The widget has been destroyed"):
        kept.update()
    app.sync(data)

    app.close()
    with pytest.raises(render.RenderClosedError, match="Render app is closed"):
        kept.remove()
    print("widget calls done")
    """)
    assert "widget calls done" in process.stdout.splitlines()


def test_a_system_camera_capture_shows_the_widgets_where_their_layouts_put_them(run_in_window, fixture_library):
    process = run_in_window(WINDOWED_APP + f"""
    import sys
    sys.path.insert(0, {str(fixture_library)!r})
""" + """
    import render_probe
    from render_support import check_picture, pictures_match

    # The golden is drawn without temporal anti-aliasing, whose jitter would make the
    # scene's picture cycle through eight phases.
    render_probe.without_temporal_anti_aliasing(app)

    L = render.Layout
    green, magenta, blue = (0, 255, 0), (255, 0, 255), (0, 0, 255)
    # The marker's corner at left 0, top 0 is the 3-D view's top-left corner in the window.

    def show(rgb, side, **lengths):
        app.widgets.create_image_widget(app.create_image(solid(rgb, side)), L(**lengths))

    show(green, 4, left=0, top=0, width=4, height=4)
    show(magenta, 20, left=10, top=10, width=20, height=20)
    # The scene camera's 64 x 48 picture inside a 5-pixel border: 74 x 58 in all.
    app.widgets.create_camera_viewport(model.cameras["front"], L(left=10, top=40, width=74, height=58))
    lengths = [50, "50", "50px", " 50PX ", "50%"]
    for row, left in enumerate(lengths):
        show(blue, 6, left=left, top=170 + 10 * row, width=6, height=6)
    # Left automatic, right 10: the block ends 10 pixels before the view's right edge.
    # A bar as wide as the view (100 %) shows where that edge is.
    show(green, 2, left=0, top=300, width="100%", height=2)
    show(blue, 6, left="AUTO", right=10, top=220, width=6, height=6)

    def capture():
        system = app.system_camera.capture()
        scene = app.get_camera(0).capture()
        app.sync(data, wait=True)
        return system.take_image().pixels[..., :3], scene.take_image().pixels[..., :3]

    # The widgets and the cameras without anti-aliasing come with the next frame.
    previous, alike = capture()[0], 0
    for _ in range(90):
        picture, scene = capture()
        alike = alike + 1 if pictures_match(picture, previous) else 0
        previous = picture
        if alike == 8:
            break
    assert alike == 8, "the window's picture never settled"

    def is_(x, y, rgb):
        return tuple(picture[y, x]) == rgb

    green_pixels = np.argwhere(np.all(picture == green, axis=-1))
    oy, ox = green_pixels[green_pixels[:, 0] < picture.shape[0] // 4].max(axis=0) - 3
    # The image widget at left 10, top 10 of the view: its corner pixel and not the one
    # before it on either side (the view's own toolbar covers the widget's middle).
    assert is_(ox + 10, oy + 10, magenta) and not is_(ox + 9, oy + 10, magenta) and not is_(ox + 10, oy + 9, magenta)
    # The viewport's border: linear white 1.0 is sRGB 1.055 * 1^(1/2.4) - 0.055 = 1, so 255;
    # its outer edge at left 10 is blended with the view, 1 to 4 pixels in are white.
    for dx in range(1, 5):
        assert is_(ox + 10 + dx, oy + 70, (255, 255, 255)), dx
        assert is_(ox + 40, oy + 40 + dx, (255, 255, 255)), dx
    # Inside the border the scene camera's picture, pixel for pixel: (x, y) of the
    # picture at (left + border + x, top + border + y).
    for x, y in [(32, 24), (0, 0), (63, 47), (10, 30)]:
        assert np.abs(picture[oy + 45 + y, ox + 15 + x].astype(int) - scene[y, x]).max() <= 2, (x, y)
    view_width = int(np.argwhere(np.all(picture[oy + 300] == green, axis=-1)).max()) + 1 - ox
    blue_rows = {}
    for row, left in enumerate(lengths + ["AUTO"]):
        columns = np.argwhere(np.all(picture[oy + 170 + 10 * row] == blue, axis=-1))
        blue_rows[repr(left)] = int(columns.min()) - ox
    print("blue", blue_rows, "view width", view_width)
    assert [blue_rows[repr(left)] for left in lengths[:4]] == [50] * 4
    assert abs(blue_rows["'50%'"] - view_width / 2) <= 0.5
    assert blue_rows["'AUTO'"] == view_width - 10 - 6
    check_picture(np.ascontiguousarray(picture[oy:oy + 128, ox:ox + 128]), "image_and_camera_viewport_widgets")
    app.close()
    print("widgets shown")
    """)
    assert "widgets shown" in process.stdout.splitlines()
