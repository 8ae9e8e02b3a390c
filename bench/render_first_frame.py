"""Launch-to-first-frame time of a headless render app from Python: how long
`RenderApp(headless=True)`, its `launch` of testdata/render/box_on_plane.xml, the first
captured frame of the system camera (a capture sent with the first sync and waited
for) and `close` each take, and their sum from the start to the first frame. Printed,
not asserted; the median of `--runs` apps started one after the other.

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

REPO_ROOT = pathlib.Path(__file__).resolve().parents[1]
STAGES = ("start", "launch", "first frame", "close")


def one_run(model, data) -> dict:
    times = {}
    begin = time.perf_counter()
    app = render.RenderApp(headless=True)
    times["start"] = time.perf_counter() - begin
    try:
        at = time.perf_counter()
        app.launch(model)
        times["launch"] = time.perf_counter() - at
        at = time.perf_counter()
        task = app.system_camera.capture()
        app.sync(data, wait=True)
        if task.take_image() is None:
            raise RuntimeError("the first frame's capture gave no image")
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
    model = tarvensim.load_mjcf_str((REPO_ROOT / "testdata/render/box_on_plane.xml").read_text())
    data = tarvensim.SceneData(model)
    tarvensim.forward_kinematic(model, data)
    results = [one_run(model, data) for _ in range(runs)]
    for stage in STAGES:
        print(f"{stage:>12}: {statistics.median(r[stage] for r in results) * 1000:8.1f} ms")
    to_first = statistics.median(r["start"] + r["launch"] + r["first frame"] for r in results)
    print(f"start to first frame: {to_first * 1000:.1f} ms (median of {runs})")


if __name__ == "__main__":
    main()
