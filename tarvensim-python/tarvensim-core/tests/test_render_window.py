"""A windowed render app on the test display: its window shows the scene, and a close
sent as a window manager would ends the app."""


def test_window_shows_the_scene_and_closes_on_delete_message(run_in_window):
    process = run_in_window("""
        import time
        import numpy as np
        import tarvensim
        from tarvensim import render
        from render_support import REPO_ROOT
        import window_support as ws

        model = tarvensim.load_mjcf_str((REPO_ROOT / "testdata/render/box_on_plane.xml").read_text())
        data = tarvensim.SceneData(model)
        tarvensim.forward_kinematic(model, data)
        app = render.RenderApp(headless=False)
        app.launch(model)
        window = ws.wait_for_window("TarvenRender")
        # The red box stands out of the grey plane somewhere in the viewport once the
        # window shows the launched model: a frame at a time until it does.
        deadline = time.monotonic() + 60
        while True:
            app.sync(data)
            picture = ws.window_picture(window)
            red = (picture[..., 0] > 120) & (picture[..., 1] < 80) & (picture[..., 2] < 80)
            if red.sum() > 50 or time.monotonic() > deadline:
                break
        print("red pixels", int(red.sum()))
        ws.close_window(window)
        deadline = time.monotonic() + 30
        while not app.is_closed and time.monotonic() < deadline:
            time.sleep(0.05)
        print("closed", app.is_closed)
    """)
    lines = process.stdout.splitlines()
    assert "closed True" in lines
    red = int(next(line for line in lines if line.startswith("red pixels")).split()[-1])
    assert red > 50
