"""Read time and peak memory of USD text against the number of prims, side by side and nested,
to see that reading and composing grow linearly.

For 1,000, 10,000 and 100,000 sibling prims under one root, and for 1,000, 4,000 and 16,000
prims each inside the one before: the time of loading the stage into a model and the peak
resident memory the load added, each in a fresh process (so one case's memory is not another's):

    PYTHONPATH=build/python /usr/bin/python3 bench/usd_read_scaling.py
"""

import os
import resource
import subprocess
import sys
import tempfile
import time

SIBLINGS = [1000, 10000, 100000]
LEVELS = [1000, 4000, 16000]
HEADER = '#usda 1.0\n(\n    defaultPrim = "World"\n    upAxis = "Z"\n)\n\ndef Xform "World"\n{\n'


def siblings_text(count):
    return HEADER + "".join(f'    def Xform "P{i}"\n    {{\n    }}\n' for i in range(count)) + "}\n"


def nested_text(levels):
    return HEADER + "".join(f'def Xform "L{i}" {{\n' for i in range(levels)) + "}\n" * levels + "}\n"


def measure_in_this_process(path):
    import tarvensim

    before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    start = time.perf_counter()
    tarvensim._load_model_from_mjcf_urdf_file(path)
    seconds = time.perf_counter() - start
    peak_kib = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss - before
    print(f"{seconds} {peak_kib}")


def measure(text):
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "stage.usda")
        with open(path, "w", encoding="utf-8") as out:
            out.write(text)
        result = subprocess.run(
            [sys.executable, __file__, "--child", path], capture_output=True, text=True, check=True
        )
    seconds, peak_kib = result.stdout.split()
    return float(seconds), int(peak_kib) / 1024


def main():
    if sys.argv[1:2] == ["--child"]:
        measure_in_this_process(sys.argv[2])
        return
    print(f"{'shape':>9} {'prims':>7} {'read s':>8} {'us/prim':>8} {'peak MB':>8}")
    for shape, counts, make in (("siblings", SIBLINGS, siblings_text), ("nested", LEVELS, nested_text)):
        for count in counts:
            seconds, peak_mb = measure(make(count))
            print(f"{shape:>9} {count:>7} {seconds:>8.3f} {1e6 * seconds / count:>8.1f} {peak_mb:>8.1f}")


if __name__ == "__main__":
    main()
