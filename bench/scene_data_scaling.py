"""Time of making a model's `SceneData` against its number of joints, to see that it grows linearly.

For URDF trees of 1,000, 4,000, 16,000 and 64,000 revolute joints (each link the child of
link (i - 1) / 2, a binary tree): the time of loading the file into a model, and the best of
three `SceneData(model)` with the time per joint. Linear growth keeps the time per joint flat:

    PYTHONPATH=build/python /usr/bin/python3 bench/scene_data_scaling.py [COUNT ...]

bench/usd_read_scaling.py prints the same figure for a USD chain of hinged bodies.
"""

import os
import sys
import tempfile
import time

import tarvensim

COUNTS = [1000, 4000, 16000, 64000]
RUNS = 3
INERTIAL = (
    '<inertial><mass value="1"/>'
    '<inertia ixx="0.01" iyy="0.01" izz="0.01" ixy="0" ixz="0" iyz="0"/></inertial>'
)


def urdf_tree(joints):
    links = "".join(f'<link name="l{i}">{INERTIAL}</link>' for i in range(joints + 1))
    tree = "".join(
        f'<joint name="j{i}" type="revolute"><parent link="l{(i - 1) // 2}"/><child link="l{i}"/>'
        '<origin xyz="0 0 0.1"/><axis xyz="0 1 0"/><limit lower="-1" upper="1" effort="1"/></joint>'
        for i in range(1, joints + 1)
    )
    return f'<robot name="tree">{links}{tree}</robot>'


def main():
    counts = [int(arg) for arg in sys.argv[1:]] or COUNTS
    print(f"{'joints':>8} {'load s':>8} {'data s':>8} {'data us/joint':>14}")
    for count in counts:
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "tree.urdf")
            with open(path, "w", encoding="utf-8") as out:
                out.write(urdf_tree(count))
            start = time.perf_counter()
            model = tarvensim._load_model_from_mjcf_urdf_file(path)
            load = time.perf_counter() - start
        best = float("inf")
        for _ in range(RUNS):
            start = time.perf_counter()
            tarvensim.SceneData(model)
            best = min(best, time.perf_counter() - start)
        print(f"{count:>8} {load:>8.3f} {best:>8.4f} {1e6 * best / count:>14.2f}")


if __name__ == "__main__":
    main()
