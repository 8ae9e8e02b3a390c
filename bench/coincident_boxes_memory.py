"""Peak memory and time of scenes whose boxes all lie at one place: every pair of boxes
overlaps, so the contacts a step finds grow with the square of the count. Each case runs in
a child process (its own peak RSS) and prints what it did or the error it met:

    PYTHONPATH=build/python /usr/bin/python3 bench/coincident_boxes_memory.py [CASE COUNT ...]

CASE is `fk` (load, then forward_kinematic), `step` (load, then one step) or `urdf`
(COUNT hinged children of one base link, one step); without arguments it runs
fk 2000, step 1000, step 2000 and urdf 4000.
"""

import os
import resource
import subprocess
import sys
import tempfile
import time

DEFAULT_CASES = [("fk", 2000), ("step", 1000), ("step", 2000), ("urdf", 4000)]


def free_boxes_mjcf(count: int) -> str:
    bodies = "".join('<body pos="0 0 1"><freejoint/><geom type="box" size=".1 .1 .1"/></body>'
                     for _ in range(count))
    return f"<mujoco><worldbody>{bodies}</worldbody></mujoco>"


def child_boxes_urdf(count: int) -> str:
    box = '<collision><geometry><box size=".2 .2 .2"/></geometry></collision>'
    inertial = '<inertial><mass value="1"/><inertia ixx=".01" iyy=".01" izz=".01" ixy="0" ixz="0" iyz="0"/></inertial>'
    links = "".join(f'<link name="c{k}">{inertial}{box}</link>'
                    f'<joint name="j{k}" type="continuous"><parent link="base"/><child link="c{k}"/>'
                    f'<axis xyz="0 0 1"/></joint>'
                    for k in range(count))
    return f'<robot name="boxes"><link name="base">{inertial}</link>{links}</robot>'


def run_case(case: str, count: int) -> None:
    import tarvensim
    from tarvensim import vsd

    began = time.monotonic()
    if case == "urdf":
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "boxes.urdf")
            with open(path, "w") as f:
                f.write(child_boxes_urdf(count))
            world = vsd._from_mjcf_urdf_file(path)
    else:
        world = vsd.from_str(free_boxes_mjcf(count), "mjcf")
    model = vsd.build(world)
    data = tarvensim.SceneData(model)
    loaded = time.monotonic()
    loaded_peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024
    outcome = "done"
    try:
        if case == "fk":
            tarvensim.forward_kinematic(model, data)
        else:
            model.step(data)
    except BaseException as error:  # the figure to print is which error, not a traceback
        outcome = f"{type(error).__name__}: {error}"
    seconds = time.monotonic() - loaded
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024
    print(f"{case} {count}: load {loaded - began:.1f} s, peak RSS after load {loaded_peak:.0f} MiB; "
          f"{'forward_kinematic' if case == 'fk' else 'one step'} {seconds:.2f} s, peak RSS {peak:.0f} MiB; "
          f"{outcome[:300]}", flush=True)


def main() -> None:
    if len(sys.argv) == 4 and sys.argv[1] == "--child":
        run_case(sys.argv[2], int(sys.argv[3]))
        return
    args = sys.argv[1:]
    cases = [(args[i], int(args[i + 1])) for i in range(0, len(args), 2)] if args else DEFAULT_CASES
    for case, count in cases:
        subprocess.run([sys.executable, os.path.abspath(__file__), "--child", case, str(count)], check=False)


if __name__ == "__main__":
    main()
