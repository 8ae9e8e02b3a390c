"""Read time and peak memory of USD text against the number of prims, side by side and nested,
to see that reading and composing grow linearly.

For 1,000, 10,000 and 100,000 sibling prims under one root, for 1,000, 4,000 and 16,000
prims each inside the one before, for 2,000, 4,000, 8,000 and 16,000 rigid bodies each
inside the one before and hinged to it, and for 3,200, 6,400 and 12,800 sublayers that each
add one child to the same prim: the time of loading the stage into a model, the time
per prim (wall clock, and the process's CPU time, which a loaded machine disturbs less), the
peak resident memory the load added, and the time of making the model's
`SceneData`, each in a fresh process (so one case's memory is not another's):

    PYTHONPATH=build/python /usr/bin/python3 bench/usd_read_scaling.py

Other counts are given as `--siblings N ...`, `--levels N ...`, `--bodies N ...` and
`--sublayers N ...`; `--limit-mb M` lowers each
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
BODIES = [2000, 4000, 8000, 16000]
SUBLAYERS = [3200, 6400, 12800]
HEADER = '#usda 1.0\n(\n    defaultPrim = "World"\n    upAxis = "Z"\n)\n\ndef Xform "World"\n{\n'


def siblings_text(count):
    return HEADER + "".join(f'    def Xform "P{i}"\n    {{\n    }}\n' for i in range(count)) + "}\n"


def nested_text(levels):
    return HEADER + "".join(f'def Xform "L{i}" {{\n' for i in range(levels)) + "}\n" * levels + "}\n"


def hinged_bodies_text(levels):
    """Rigid bodies each inside the one before, hinged to it by a revolute joint of its own."""
    body = (
        'def Xform "b" ( prepend apiSchemas = ["PhysicsRigidBodyAPI", "PhysicsMassAPI"] ) {\n'
        "float physics:mass = 1\nfloat3 physics:diagonalInertia = (0.01, 0.01, 0.01)\n"
        "double3 xformOp:translate = (0, 0, 0.1)\n"
        'uniform token[] xformOpOrder = ["xformOp:translate"]\n'
    )
    joint = 'def PhysicsRevoluteJoint "j" { rel physics:body0 = <../..>\nrel physics:body1 = <..> }\n'
    return HEADER + body + (body + joint) * (levels - 1) + "}\n" * levels + "}\n"


def sublayers_files(count):
    """A root layer with `count` sublayers, each adding one child to /World (and a body, so
    the stage converts to a model)."""
    names = [f"x{i}.usda" for i in range(count)]
    root = (
        '#usda 1.0\n(\n    defaultPrim = "World"\n    upAxis = "Z"\n    subLayers = [\n'
        + ",\n".join(f"        @./{name}@" for name in names)
        + "\n    ]\n)\n\n"
        'def Xform "World" {\n'
        '    def Cube "box" ( prepend apiSchemas = ["PhysicsRigidBodyAPI", "PhysicsCollisionAPI"] ) {}\n}\n'
    )
    files = {name: f'#usda 1.0\nover "World" {{ def Xform "x{i}" {{}} }}\n' for i, name in enumerate(names)}
    files["stage.usda"] = root
    return files


def measure_in_this_process(path):
    import tarvensim

    before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    start, cpu_start = time.perf_counter(), time.process_time()
    model = tarvensim._load_model_from_mjcf_urdf_file(path)
    seconds, cpu_seconds = time.perf_counter() - start, time.process_time() - cpu_start
    peak_kib = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss - before
    start = time.perf_counter()
    tarvensim.SceneData(model)
    data_seconds = time.perf_counter() - start
    print(f"{seconds} {cpu_seconds} {peak_kib} {data_seconds}")


def limit_address_space(limit_mb):
    def lower_soft_limit():
        _, hard = resource.getrlimit(resource.RLIMIT_AS)
        resource.setrlimit(resource.RLIMIT_AS, (limit_mb << 20, hard))

    return lower_soft_limit


def measure(files, limit_mb):
    """(seconds, CPU seconds, peak MB, SceneData seconds) of one load in a fresh process, or the last line of its error.

    `files` is the text of the stage, or the texts of its layers by name with the stage's as "stage.usda"."""
    if isinstance(files, str):
        files = {"stage.usda": files}
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "stage.usda")
        for name, text in files.items():
            with open(os.path.join(folder, name), "w", encoding="utf-8") as out:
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
    seconds, cpu_seconds, peak_kib, data_seconds = result.stdout.split()
    return float(seconds), float(cpu_seconds), int(peak_kib) / 1024, float(data_seconds)


def main():
    if sys.argv[1:2] == ["--child"]:
        measure_in_this_process(sys.argv[2])
        return
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--siblings", type=int, nargs="*", default=SIBLINGS)
    parser.add_argument("--levels", type=int, nargs="*", default=LEVELS)
    parser.add_argument("--bodies", type=int, nargs="*", default=BODIES)
    parser.add_argument("--sublayers", type=int, nargs="*", default=SUBLAYERS)
    parser.add_argument("--limit-mb", type=int, default=0)
    args = parser.parse_args()
    print(f"{'shape':>9} {'prims':>7} {'read s':>8} {'us/prim':>8} {'cpu us/prim':>12} {'peak MB':>8} {'data s':>8}")
    shapes = (
        ("siblings", args.siblings, siblings_text),
        ("nested", args.levels, nested_text),
        ("bodies", args.bodies, hinged_bodies_text),
        ("sublayers", args.sublayers, sublayers_files),
    )
    for shape, counts, make in shapes:
        for count in counts:
            figures = measure(make(count), args.limit_mb)
            if isinstance(figures, str):
                print(f"{shape:>9} {count:>7} failed: {figures}")
                continue
            seconds, cpu_seconds, peak_mb, data_seconds = figures
            print(
                f"{shape:>9} {count:>7} {seconds:>8.3f} {1e6 * seconds / count:>8.1f} {1e6 * cpu_seconds / count:>12.1f}"
                f" {peak_mb:>8.1f} {data_seconds:>8.3f}"
            )


if __name__ == "__main__":
    main()
