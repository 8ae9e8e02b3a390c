"""A batch `step_n` on the main thread (in rounds, answering signals) against the same
call from another thread (one run, no rounds), and how long the main thread's call
takes to answer a SIGINT. Run by hand from the repository root:

    PYTHONPATH=build/python /usr/bin/python3 bench/batch_rounds.py [MODEL.xml] \
        [--worlds 1024] [--steps 200] [--repeats 3] [--signal-worlds 64]

Prints the load average beside every figure (the machine is shared).
"""

import argparse
import os
import pathlib
import signal
import threading
import time

import tarvensim

HUMANOID = pathlib.Path("/usr/share/mujoco/model/humanoid/humanoid.xml")


def started(model, worlds):
    data = tarvensim.SceneData(model, [worlds])
    model.step_n(data, 2)
    return data


def rate_on_main(model, worlds, steps):
    data = started(model, worlds)
    began = time.perf_counter()
    model.step_n(data, steps)
    return worlds * steps / (time.perf_counter() - began)


def rate_on_another_thread(model, worlds, steps):
    data = started(model, worlds)
    rates = []

    def run():
        began = time.perf_counter()
        model.step_n(data, steps)
        rates.append(worlds * steps / (time.perf_counter() - began))

    thread = threading.Thread(target=run)
    thread.start()
    thread.join()
    return rates[0]


def answer_ms(model, worlds, after=0.5):
    """Milliseconds from a SIGINT sent to the main thread to its KeyboardInterrupt."""
    data = started(model, worlds)
    sent = []

    def interrupt():
        sent.append(time.perf_counter())
        signal.pthread_kill(threading.main_thread().ident, signal.SIGINT)

    timer = threading.Timer(after, interrupt)
    timer.start()
    try:
        model.step_n(data, 2**31)
    except KeyboardInterrupt:
        return (time.perf_counter() - sent[0]) * 1000
    raise AssertionError("the call ended without the signal")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("model", nargs="?", type=pathlib.Path, default=HUMANOID)
    parser.add_argument("--worlds", type=int, default=1024)
    parser.add_argument("--steps", type=int, default=200)
    parser.add_argument("--repeats", type=int, default=3)
    parser.add_argument("--signal-worlds", type=int, default=64)
    args = parser.parse_args()
    model = tarvensim.load_mjcf_str(args.model.read_text())
    for _ in range(args.repeats):
        main_rate = rate_on_main(model, args.worlds, args.steps)
        print(f"load {os.getloadavg()[0]:5.1f}  {args.worlds} worlds x {args.steps} steps on the main thread: "
              f"{main_rate:9,.0f} steps/s", flush=True)
        other_rate = rate_on_another_thread(model, args.worlds, args.steps)
        print(f"load {os.getloadavg()[0]:5.1f}  {args.worlds} worlds x {args.steps} steps on another thread: "
              f"{other_rate:9,.0f} steps/s (main/other {main_rate / other_rate:.2f})", flush=True)
        answered = answer_ms(model, args.signal_worlds)
        print(f"load {os.getloadavg()[0]:5.1f}  SIGINT answered in {answered:5.1f} ms ({args.signal_worlds} worlds)",
              flush=True)

if __name__ == "__main__":
    main()
