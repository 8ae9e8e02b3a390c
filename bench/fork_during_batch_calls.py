"""Children forked while another thread runs a batch call on 64 example humanoids.

A thread loops `step_n(data, 50)` (with or without a `reset` after each call) or poses the
worlds at two sets of positions in turn with a batch `forward_kinematic`; the main thread
forks at random moments. Each child reads the worlds and steps them. Per table: how many
children found the worlds refused as torn, how many read them whole, how many read mixed
worlds without an error (some worlds at another step count, or link poses of other
positions; 0 expected) and how many a signal ended (0 expected):

    PYTHONPATH=build/python /usr/bin/python3 bench/fork_during_batch_calls.py [FORKS_OF_STEPS FORKS_OF_FK]
"""

import os
import pickle
import sys
import threading
import time

import numpy as np

import tarvensim

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TORN = "scene data was being stepped by another thread when this process was forked"


def batch():
    model = tarvensim._load_model_from_mjcf_urdf_file(os.path.join(ROOT, "examples", "humanoid.xml"))
    data = tarvensim.SceneData(model, [64])
    thrown = tarvensim.SceneData(model, [64])
    thrown.set_dof_vel(np.random.default_rng(5).uniform(-2, 2, (64, model.num_dof_vel)).astype(np.float32))
    model.step_n(thrown, 10)
    positions = [data.dof_pos, thrown.dof_pos]
    poses = []
    for pos in positions:
        posed = tarvensim.SceneData(model, [64])
        posed.set_dof_pos(pos, model)
        tarvensim.forward_kinematic(model, posed)
        poses.append(model.get_link_poses(posed))
    return model, data, positions, poses


def child(table, model, data, poses):
    try:
        if table == "forward_kinematic":
            found = model.get_link_poses(data)
            consistent = any(np.array_equal(found, expected) for expected in poses)
        else:
            found = data.dof_pos
            consistent = bool((found == found[0]).all())
    except RuntimeError as error:
        if not str(error).startswith(TORN):
            raise
        data.reset(model)
        model.step_n(data, 20)
        return "torn"
    model.step_n(data, 20)
    return "whole" if consistent else "mixed"


def fork_once(table, model, data, poses):
    read_end, write_end = os.pipe()
    pid = os.fork()
    if pid == 0:
        try:
            os.close(read_end)
            try:
                report = child(table, model, data, poses)
            except BaseException as error:
                report = f"error {error!r}"
            with os.fdopen(write_end, "wb") as pipe:
                pickle.dump(report, pipe)
        finally:
            os._exit(0)
    os.close(write_end)
    with os.fdopen(read_end, "rb") as pipe:
        received = pipe.read()
    _, status = os.waitpid(pid, 0)
    if os.WIFSIGNALED(status):
        return "signal"
    return pickle.loads(received) if received else "no report"


def run_table(table, forks):
    model, data, positions, poses = batch()
    stop = threading.Event()

    def loop():
        while not stop.is_set():
            if table == "forward_kinematic":
                for pos in positions:
                    data.set_dof_pos(pos, model)
                    tarvensim.forward_kinematic(model, data)
            else:
                model.step_n(data, 50)
                if table == "step_n, reset":
                    data.reset(model)

    other = threading.Thread(target=loop)
    other.start()
    rng = np.random.default_rng(7)
    counts = {}
    try:
        for _ in range(forks):
            time.sleep(rng.uniform(0.0, 0.05))
            outcome = fork_once(table, model, data, poses)
            counts[outcome] = counts.get(outcome, 0) + 1
    finally:
        stop.set()
        other.join()
    return counts


def main():
    step_forks, fk_forks = (int(a) for a in sys.argv[1:3]) if len(sys.argv) > 2 else (200, 100)
    for table, forks in (("step_n", step_forks), ("step_n, reset", step_forks), ("forward_kinematic", fk_forks)):
        counts = run_table(table, forks)
        print(f"{table}: {forks} forks: torn {counts.pop('torn', 0)}, whole {counts.pop('whole', 0)}, "
              f"mixed without an error {counts.pop('mixed', 0)}, signals {counts.pop('signal', 0)}"
              + (f", other {counts}" if counts else ""), flush=True)


if __name__ == "__main__":
    main()
