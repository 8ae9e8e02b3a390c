"""One sync holding an options change, a gizmo, poses, a camera command, a capture, an
image and a widget. The client sends them in that order and the service applies them so
within one frame (the exact sequence is pinned by tarven-render's SyncOrder test); here
the capture of that very sync shows every change, and the widget shows the image made
in the same sync, which exists on the service only because images come first."""

import numpy as np


def test_one_sync_applies_options_gizmo_poses_camera_capture_image_and_widget(run_in_window, tmp_path):
    pictures = tmp_path / "pictures.npz"
    run_in_window("""
    import os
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
    app.system_camera.set_view([0, 0, 0.2], 3.0, -30.0, 90.0)
    for _ in range(40):
        app.sync(data)
    task = app.system_camera.capture()
    app.sync(data, wait=True)
    before = task.take_image().pixels[..., :3]

    # The box slides 0.6 m along x; the camera follows it with the same view.
    moved = tarvensim.SceneData(model)
    moved.set_dof_pos(np.array([0.6, 0.0], dtype=np.float32), model)
    tarvensim.forward_kinematic(model, moved)
    app.opt.set_left_panel_vis(True)
    app.gizmos.draw_cuboid([0.5, 0.5, 0.5], [0.6, 0, 0.2], [0, 0, 0, 1], render.Color.rgb(1.0, 1.0, 0.0))
    app.system_camera.set_view([0.6, 0, 0.2], 3.0, -30.0, 90.0)
    task = app.system_camera.capture()
    magenta = np.zeros((20, 20, 4), np.uint8)
    magenta[..., [0, 2, 3]] = 255
    app.widgets.create_image_widget(app.create_image(magenta), render.Layout(left=10, top=60, width=20, height=20))
    app.sync(moved, wait=True)
    after = task.take_image().pixels[..., :3]
    np.savez(os.environ["ORDER_PICTURES"], before=before, after=after)
    ws.close_window(window)
    """, env={"ORDER_PICTURES": str(pictures)})
    saved = np.load(pictures)
    before, after = saved["before"].astype(int), saved["after"].astype(int)

    def centre(mask):
        rows, columns = np.nonzero(mask)
        assert rows.size > 50
        return np.array([columns.mean(), rows.mean()])

    def red(p):
        return (p[..., 0] > 150) & (p[..., 1] < 80) & (p[..., 2] < 80)

    def yellow(p):
        # The gizmo's thin lines blend with what lies behind them.
        return (p[..., 0] > 150) & (p[..., 1] > 150) & (p[..., 2] < 120)

    def magenta(p):
        return (p[..., 0] > 240) & (p[..., 1] < 15) & (p[..., 2] > 240)

    # Options: the left panel ("Scenes") shows where the window's left half was empty.
    left = (slice(62, 700), slice(0, 630))
    assert before[left].max() < 40
    assert np.count_nonzero(after[left].max(axis=-1) > 120) > 500
    # Poses and the camera command: the box stays where it was in the picture only when
    # both the box and the camera moved; the gizmo, drawn at the box's new place,
    # frames it. Either move alone shifts one of them sideways by 0.6 m seen from 3 m:
    # over a hundred pixels in this 640-pixel-wide view.
    assert not yellow(before).any()
    assert np.abs(centre(red(after)) - centre(red(before))).max() <= 3
    assert abs(centre(yellow(after))[0] - centre(red(after))[0]) <= 20
    # The image and its widget, made in the same sync: the widget shows the image.
    assert not magenta(before).any()
    assert np.count_nonzero(magenta(after)) >= 20 * 20 - 40
