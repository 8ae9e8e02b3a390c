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
import pathlib
import pickle
import sys
import threading
import time

import numpy as np

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "tarvensim-python" / "tarvensim-core" / "tests"))
from batch_call_forks import child_reads_steps_and_sets_options, humanoid_batch_positions, loop_of  # noqa: E402


def child(table, model, data, poses):
    """"torn" (refused, then reset and stepped), "whole" or "mixed" (read without an
    error), or "stepped badly" when the child's own steps left its worlds unlike."""
    found, consistent, stepped_alike = child_reads_steps_and_sets_options(table, model, data, poses)
    if not stepped_alike:
        return "stepped badly"
    return found if consistent else "mixed"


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
    model, data, positions, poses = humanoid_batch_positions()
    call = loop_of(table, model, data, positions)
    stop = threading.Event()

    def loop():
        while not stop.is_set():
            call()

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
