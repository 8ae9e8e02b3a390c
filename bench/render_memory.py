"""Resident memory a render app gains per frame once warm: a headless app capturing one
camera of testdata/render/box_on_plane.xml every frame, and a batch app syncing 16 worlds
of examples/humanoid.xml. A steady app gains nothing; a driver that compiles a shader per
draw shows here as megabytes a frame.

  PYTHONPATH=build/python /usr/bin/python3 bench/render_memory.py [--frames N]

The batch app opens a window when a display is set (run it under xvfb-run for the
windowed path) and is headless otherwise.
"""

import argparse
import os
import pathlib

import tarvensim
from tarvensim import render

ROOT = pathlib.Path(__file__).resolve().parents[1]


def resident_mb():
    return int(open("/proc/self/statm").read().split()[1]) * os.sysconf("SC_PAGE_SIZE") / 2**20


def growth_per_frame(frame, frames):
    """MB gained per call of `frame` over `frames` calls, after as many to warm up."""
    for _ in range(frames):
        frame()
    before = resident_mb()
    for _ in range(frames):
        frame()
    return (resident_mb() - before) / frames


def capture_app(frames):
    model = tarvensim.load_mjcf_str((ROOT / "testdata/render/box_on_plane.xml").read_text())
    model.cameras["front"].set_render_target("image", 128, 128)
    data = tarvensim.SceneData(model)
    tarvensim.forward_kinematic(model, data)
    app = render.RenderApp(headless=True)
    app.launch(model)

    def frame():
        task = app.get_camera(0).capture()
        app.sync(data, wait=True)
        task.take_image()

    try:
        return growth_per_frame(frame, frames)
    finally:
        app.close()


def batch_app(frames, worlds=16):
    model = tarvensim.load_mjcf_str((ROOT / "examples/humanoid.xml").read_text())
    data = tarvensim.SceneData(model, batch=[worlds])
    tarvensim.forward_kinematic(model, data)
    app = render.RenderApp(headless="DISPLAY" not in os.environ)
    app.launch(model, batch=worlds)

    def frame():
        model.step_n(data, 1)
        app.sync(data, wait=True)

    try:
        return growth_per_frame(frame, frames)
    finally:
        app.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--frames", type=int, default=100)
    frames = parser.parse_args().frames
    print(f"headless capture of one box: {capture_app(frames):.2f} MB a frame")
    kind = "windowed" if "DISPLAY" in os.environ else "headless"
    print(f"{kind} batch of 16 humanoids: {batch_app(frames):.2f} MB a frame")


if __name__ == "__main__":
    main()
