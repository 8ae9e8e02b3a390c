"""Read time and peak memory of USD text against the number of prims, side by side and nested,
to see that reading and composing grow linearly.

For 1,000, 10,000 and 100,000 sibling prims under one root, and for 1,000, 4,000 and 16,000
prims each inside the one before: the time of loading the stage into a model and the peak
resident memory the load added, each in a fresh process (so one case's memory is not another's):

    PYTHONPATH=build/python /usr/bin/python3 bench/usd_read_scaling.py

Other counts are given as `--siblings N ...` and `--levels N ...`; `--limit-mb M` lowers each
child's soft address-space limit, so a case that would take more fails with MemoryError and the
line says so instead of the machine running out.
"""

import argparse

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


def limit_address_space(limit_mb):
    def lower_soft_limit():
        _, hard = resource.getrlimit(resource.RLIMIT_AS)
        resource.setrlimit(resource.RLIMIT_AS, (limit_mb << 20, hard))

    return lower_soft_limit


def measure(text, limit_mb):
    """(seconds, peak MB) of one load in a fresh process, or the last line of its error."""
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "stage.usda")
        with open(path, "w", encoding="utf-8") as out:
            out.write(text)
        result = subprocess.run(
            [sys.executable, __file__, "--child", path],
            capture_output=True,
            text=True,
            preexec_fn=limit_address_space(limit_mb) if limit_mb else None,
        )
    if result.returncode != 0:
        lines = result.stderr.strip().splitlines()
        return lines[-1] if lines else f"exit code {result.returncode}"
    seconds, peak_kib = result.stdout.split()
    return float(seconds), int(peak_kib) / 1024


def main():
    if sys.argv[1:2] == ["--child"]:
        measure_in_this_process(sys.argv[2])
        return
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--siblings", type=int, nargs="*", default=SIBLINGS)
    parser.add_argument("--levels", type=int, nargs="*", default=LEVELS)
    parser.add_argument("--limit-mb", type=int, default=0)
    args = parser.parse_args()
    print(f"{'shape':>9} {'prims':>7} {'read s':>8} {'us/prim':>8} {'peak MB':>8}")
    for shape, counts, make in (("siblings", args.siblings, siblings_text), ("nested", args.levels, nested_text)):
        for count in counts:
            figures = measure(make(count), args.limit_mb)
            if isinstance(figures, str):
                print(f"{shape:>9} {count:>7} failed: {figures}")
                continue
            seconds, peak_mb = figures
            print(f"{shape:>9} {count:>7} {seconds:>8.3f} {1e6 * seconds / count:>8.1f} {peak_mb:>8.1f}")


if __name__ == "__main__":
    main()
