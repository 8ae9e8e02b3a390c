"""Launch-to-first-frame time of a headless render app from Python: how long starting a
headless batch render app, its `launch` of testdata/render/box_on_plane.xml with a
64 x 64 camera added, the first captured frame of that camera (a capture sent with each
sync and waited for, until one brings back a picture) and `close` each take, and their
sum from the start to the first frame. Printed, not asserted; the median of `--runs`
apps started one after the other.

Run by hand from the repository root after building the `tarvensim` target:

    VK_ICD_FILENAMES=/usr/share/vulkan/icd.d/lvp_icd.x86_64.json \\
    PYTHONPATH=build/python /usr/bin/python3 bench/render_first_frame.py [--runs N]
"""

import argparse
import pathlib
import statistics
import time

import tarvensim
from tarvensim import render
from tarvensim.render import _exper

REPO_ROOT = pathlib.Path(__file__).resolve().parents[1]
CAMERA = '<camera name="view" pos="0 -4 1.4" xyaxes="1 0 0 0 0.3 0.95" resolution="64 64"/>'
STAGES = ("start", "launch", "first frame", "close")


def one_run(model, data) -> dict:
    times = {}
    begin = time.perf_counter()
    app = _exper.render_app_with_batch_render(headless=True)
    times["start"] = time.perf_counter() - begin
    try:
        at = time.perf_counter()
        app.launch(model)
        times["launch"] = time.perf_counter() - at
        at = time.perf_counter()
        # A capture goes with every sync until one brings back a picture.
        while True:
            task = app.get_camera(0).capture()
            try:
                app.sync(data, wait=True)
            except render.OtherRenderError:
                pass
            if task.state == "done" and task.take_image() is not None:
                break
            if time.perf_counter() - at > 60:
                raise RuntimeError("no frame was captured within 60 s")
        times["first frame"] = time.perf_counter() - at
    finally:
        at = time.perf_counter()
        app.close()
        times["close"] = time.perf_counter() - at
    return times


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=5, help="apps started, one after the other")
    runs = parser.parse_args().runs
    text = (REPO_ROOT / "testdata/render/box_on_plane.xml").read_text()
    model = tarvensim.load_mjcf_str(text.replace("<worldbody>", "<worldbody>\n    " + CAMERA, 1))
    data = tarvensim.SceneData(model)
    tarvensim.forward_kinematic(model, data)
    results = [one_run(model, data) for _ in range(runs)]
    for stage in STAGES:
        print(f"{stage:>12}: {statistics.median(r[stage] for r in results) * 1000:8.1f} ms")
    to_first = statistics.median(r["start"] + r["launch"] + r["first frame"] for r in results)
    print(f"start to first frame: {to_first * 1000:.1f} ms (median of {runs})")


if __name__ == "__main__":
    main()
