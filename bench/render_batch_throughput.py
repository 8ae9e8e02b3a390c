"""Frames per second of batch rendering from Python: for 1, 16, 64 and 256 humanoids
(examples/humanoid.xml with a 64 x 64 camera added), one frame is a step of every
world, a sync of their poses, a capture of the camera's batch buffer, the wait for its
reply (`sync(wait=True)` of the next frame) and `image_to_tensor` of the result. On
lavapipe it should reach at least 10 frames per second at 64 worlds.

Besides frames per second it prints the process's CPU time per frame (every thread: the
render service and lavapipe's rasteriser included), which a busy machine changes less.

Headless; no CUDA driver is needed (the tensor is made, not exported). Run by hand
from the repository root after building the `tarvensim` target:

    VK_ICD_FILENAMES=/usr/share/vulkan/icd.d/lvp_icd.x86_64.json \\
    PYTHONPATH=build/python /usr/bin/python3 bench/render_batch_throughput.py [--frames N] [--worlds N ...]
"""

import argparse
import pathlib
import resource
import time

import tarvensim
from tarvensim.render import _exper

REPO_ROOT = pathlib.Path(__file__).resolve().parents[1]
CAMERA = '<camera name="view" pos="0 -4 1.4" xyaxes="1 0 0 0 0.3 0.95" resolution="64 64"/>'
WORLD_COUNTS = (1, 16, 64, 256)
# Frames before timing: the batch renderer's pipelines compile on a worker.
WARM_UP_FRAMES = 30


def humanoid_with_camera():
    text = (REPO_ROOT / "examples" / "humanoid.xml").read_text()
    return tarvensim.load_mjcf_str(text.replace("<worldbody>", "<worldbody>\n    " + CAMERA, 1))


def frame(app, model, data):
    model.step_n(data, 1)
    task = app.get_camera(0).capture()
    app.sync(data, wait=True)
    return _exper.image_to_tensor(task.take_image())


def cpu_seconds() -> float:
    usage = resource.getrusage(resource.RUSAGE_SELF)
    return usage.ru_utime + usage.ru_stime


def measure(worlds: int, frames: int) -> tuple[float, float]:
    """Frames per second and CPU milliseconds per frame."""
    model = humanoid_with_camera()
    data = tarvensim.SceneData(model, batch=[worlds])
    tarvensim.forward_kinematic(model, data)
    app = _exper.render_app_with_batch_render(headless=True)
    try:
        app.launch(model, batch=worlds)
        for _ in range(WARM_UP_FRAMES):
            frame(app, model, data)
        start, cpu_start = time.perf_counter(), cpu_seconds()
        for _ in range(frames):
            if frame(app, model, data) is None:
                raise RuntimeError("a capture gave no tensor")
        elapsed, cpu = time.perf_counter() - start, cpu_seconds() - cpu_start
        return frames / elapsed, 1000.0 * cpu / frames
    finally:
        app.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--frames", type=int, default=50, help="timed frames per world count")
    parser.add_argument("--worlds", type=int, nargs="+", default=WORLD_COUNTS, help="world counts to measure")
    args = parser.parse_args()
    print(f"{'worlds':>6}  {'frames/s':>9}  {'CPU ms/frame':>12}")
    for worlds in args.worlds:
        fps, cpu_ms = measure(worlds, args.frames)
        print(f"{worlds:>6}  {fps:>9.1f}  {cpu_ms:>12.1f}", flush=True)


if __name__ == "__main__":
    main()
