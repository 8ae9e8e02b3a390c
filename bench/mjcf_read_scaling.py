"""Read time of MJCF text against the number of sibling bodies, to see that reading grows linearly.

For 1,000, 4,000 and 16,000 free spheres side by side under <worldbody>: the time of
`vsd.from_str` (the text to a scene descriptor) and of `load_mjcf_str` (read and compile),
best of three runs, and the time per body. Linear reading keeps the time per body flat:

    PYTHONPATH=build/python /usr/bin/python3 bench/mjcf_read_scaling.py [COUNT ...]
"""

import sys
import time

import tarvensim

COUNTS = [1000, 4000, 16000]
RUNS = 3


def spheres(count):
    bodies = "".join(
        f'<body name="b{i}" pos="{0.3 * (i % 100):.1f} {0.3 * (i // 100):.1f} 1">'
        '<freejoint/><geom type="sphere" size="0.1"/></body>'
        for i in range(count)
    )
    return f'<mujoco><worldbody><geom type="plane" size="50 50 0.1"/>{bodies}</worldbody></mujoco>'


def best_time(action):
    best = float("inf")
    for _ in range(RUNS):
        start = time.perf_counter()
        action()
        best = min(best, time.perf_counter() - start)
    return best


def main():
    counts = [int(arg) for arg in sys.argv[1:]] or COUNTS
    print(f"{'bodies':>8} {'from_str s':>11} {'load s':>8} {'load us/body':>13}")
    for count in counts:
        text = spheres(count)
        read = best_time(lambda: tarvensim.vsd.from_str(text))
        load = best_time(lambda: tarvensim.load_mjcf_str(text))
        print(f"{count:>8} {read:>11.3f} {load:>8.3f} {1e6 * load / count:>13.1f}")


if __name__ == "__main__":
    main()
