"""RenderUI: buttons and toggles in the render window's Scenes view, their ids, and the
callbacks `sync` runs for them."""

import gc

import pytest

import tarvensim
from tarvensim import render

pytestmark = pytest.mark.usefixtures("no_validation_messages")

ONE_BOX = '<mujoco><worldbody><geom type="box" size="0.1 0.1 0.1"/></worldbody></mujoco>'


def test_controls_share_one_id_sequence_from_zero_and_need_an_open_app(render_environment):
    app = render.RenderApp(headless=True)
    ui = app.ui
    on_click, on_changed = (lambda: None), (lambda on: None)
    assert ui.add_button("Reset", on_click) == 0
    assert ui.add_toggle("Grid", True, on_changed) == 1
    assert app.ui.add_button("Reset", 5) == 2, "a new RenderUI reaches the same app; a callable is not checked"
    # A headless service has no inspector: the controls go with the frame and show nowhere.
    app.launch(tarvensim.load_mjcf_str(ONE_BOX))
    app.sync(None)
    # The app holds its callables where the cycle collector sees them (a callable that
    # refers to its app makes a cycle), until it is closed.
    assert {id(on_click), id(on_changed)} <= {id(held) for held in gc.get_referents(app)}
    app.close()
    assert id(on_click) not in {id(held) for held in gc.get_referents(app)}
    for add in (lambda: ui.add_button("late", print), lambda: ui.add_toggle("late", False, print)):
        with pytest.raises(render.RenderClosedError, match="^Render app is closed$"):
            add()


@pytest.mark.parametrize(
    "call, argument",
    [
        (lambda ui: ui.add_button(1, print), "label"),
        (lambda ui: ui.add_toggle(b"grid", False, print), "label"),
        (lambda ui: ui.add_toggle("grid", 1, print), "default"),
        (lambda ui: ui.add_toggle("grid", None, print), "default"),
    ],
)
def test_argument_errors_name_the_argument(headless_app, call, argument):
    with pytest.raises(TypeError, match=f"^{argument}: expected "):
        call(headless_app.ui)


def test_the_class_and_its_methods_as_the_stubs_show_them(headless_app):
    assert headless_app.ui is not headless_app.ui
    assert type(headless_app.ui) is render.RenderUI
    assert render.RenderUI.__module__ == "tarvensim.render"
    assert render.RenderUI.__doc__.startswith("The RenderUI object represents the user interface of the render app.")
    signatures = {name: getattr(render.RenderUI, name).__doc__.splitlines()[:2]
                  for name in ("add_button", "add_toggle")}
    assert signatures == {
        "add_button": ["add_button($self, label, on_click)", "Add a button to the user interface."],
        "add_toggle": ["add_toggle($self, label, default, on_changed)", "Add a toggle to the user interface."],
    }
    with pytest.raises(TypeError, match="No constructor defined for RenderUI"):
        render.RenderUI()


def test_clicked_controls_run_their_callbacks_at_the_next_sync(run_in_window):
    process = run_in_window("""
        import time
        import numpy as np
        import tarvensim
        from tarvensim import render
        from render_support import REPO_ROOT
        import window_support as ws

        def sync_frames(count):
            for _ in range(count):
                app.sync(None)

        def pictures(count):
            # `count` pictures of the window, three frames apart.
            shots = []
            for _ in range(count):
                sync_frames(3)
                shots.append(ws.window_picture(window))
            return shots

        def added_rows(before, after):
            # Where the GUI drew what was added between the two series of pictures: the
            # boxes (x0, y0, x1, y1) of the bands of rows whose pixels hold still within
            # each series and differ between them, top to bottom. The 3-D view's pixels
            # flicker from frame to frame (its anti-aliasing jitters), so now and then a
            # band of them holds still within each series by chance: the columns from the
            # first to the last where a pixel changed within a series are left out. Lone
            # pixels are left out too: a control's band has a hundred or more.
            still = lambda shots: np.all([np.all(shot == shots[0], axis=-1) for shot in shots[1:]], axis=0)
            changed = still(before) & still(after) & np.any(before[0] != after[0], axis=-1)
            flickering = np.nonzero(~(still(before) & still(after)).all(axis=0))[0]
            if flickering.size:
                changed[:, flickering[0]:flickering[-1] + 1] = False
            ys = np.nonzero(changed.any(axis=1))[0]
            boxes = []
            for band in np.split(ys, np.nonzero(np.diff(ys) > 1)[0] + 1):
                rows = changed[band[0]:band[-1] + 1]
                if rows.sum() < 100:
                    continue
                xs = np.nonzero(rows.sum(axis=0) >= 2)[0]
                boxes.append((int(xs[0]), int(band[0]), int(xs[-1]), int(band[-1])))
            return boxes

        def click_and_sync(box, ran=lambda: False):
            # Clicks the middle of `box`, then syncs until one raises (its exception) or
            # `ran()` holds (None).
            ws.click(window, (box[0] + box[2]) // 2, (box[1] + box[3]) // 2)
            deadline = time.monotonic() + 60
            while time.monotonic() < deadline:
                try:
                    app.sync(None)
                except Exception as raised:
                    return raised
                if ran():
                    return None
            raise AssertionError("no callback ran")

        model = tarvensim.load_mjcf_str((REPO_ROOT / "testdata/render/box_on_plane.xml").read_text())
        app = render.RenderApp(headless=False)
        app.launch(model)
        window = ws.wait_for_window("TarvenRender")
        app.opt.set_left_panel_vis(True)
        sync_frames(10)
        before = pictures(3)

        changes = []
        def refuse():
            raise ValueError("refused by the script")
        ids = [app.ui.add_toggle("Wireframe", False, changes.append),
               app.ui.add_button("Refuse", refuse),
               app.ui.add_button("Nest", lambda: app.ui.add_button("inner", print))]
        print("ids", ids)
        sync_frames(5)
        rows = added_rows(before, pictures(3))
        print("rows", len(rows), flush=True)
        toggle, refusing, nesting = rows

        print("toggle raised", click_and_sync(toggle, lambda: changes))
        print("toggled", changes, [type(value).__name__ for value in changes])
        sync_frames(5)
        print("after more syncs", changes)

        for name, box in (("refusing", refusing), ("nesting", nesting)):
            raised = click_and_sync(box)
            print(name, "raised", type(raised).__name__, raised)
        sync_frames(1)
        print("next id", app.ui.add_button("after", print))
        app.close()
    """)
    lines = process.stdout.splitlines()
    assert "ids [0, 1, 2]" in lines
    assert "rows 3" in lines, "the three controls are drawn in three rows"
    assert "toggle raised None" in lines
    assert "toggled [True] ['bool']" in lines, process.stdout
    assert "after more syncs [True]" in lines, "a change runs its callback once"
    assert "refusing raised ValueError refused by the script" in lines
    assert "nesting raised RuntimeError Already borrowed" in lines
    assert "next id 3" in lines, "the refused nested call added nothing"
