"""Cost of moving a large mesh through the vsd draft classes: assigning a
(1 000 000, 3) float32 array to `MeshData.vertices`, and building `MeshSource.buffer`
of that mesh (the draft converted to its record), each the best of a few runs against
a budget of 50 ms. Both are block copies; neither makes a Python object per vertex.
Run by hand from the repository root after scripts/setup:

    PYTHONPATH=build/python /usr/bin/python3 bench/python_vsd_mesh.py [--vertices 1000000] [--repeat 5]
"""

import argparse
import time

import numpy as np

from tarvensim import vsd

BUDGET_MS = 50.0


def best_ms(action, repeat):
    best = float("inf")
    for _ in range(repeat):
        began = time.perf_counter()
        action()
        best = min(best, (time.perf_counter() - began) * 1e3)
    return best


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--vertices", type=int, default=1_000_000, help="vertex rows of the mesh")
    parser.add_argument("--repeat", type=int, default=5, help="runs per measurement; the best one counts")
    args = parser.parse_args()
    rng = np.random.default_rng(0)
    vertices = rng.standard_normal((args.vertices, 3)).astype(np.float32)
    triangles = rng.integers(0, args.vertices, (args.vertices // 2, 3), dtype=np.uint32)
    mesh = vsd.MeshData()
    mesh.triangles = triangles

    def assign():
        mesh.vertices = vertices

    assign_ms = best_ms(assign, args.repeat)
    buffer_ms = best_ms(lambda: vsd.MeshSource.buffer(mesh), args.repeat)
    assert np.array_equal(vsd.MeshSource.buffer(mesh).value["data"].vertices, vertices)
    for label, ms in (("MeshData.vertices = (N, 3) float32", assign_ms), ("MeshSource.buffer(mesh)", buffer_ms)):
        verdict = "within" if ms < BUDGET_MS else "OVER"
        print(f"{label:38s} {ms:8.2f} ms  ({verdict} the {BUDGET_MS:.0f} ms budget, {args.vertices} vertices)")


if __name__ == "__main__":
    main()
