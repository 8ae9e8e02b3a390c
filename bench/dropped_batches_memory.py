"""Peak memory of a loop that makes large batches and lets each go at once, without a
cycle collection: 300 x SceneData(example humanoid, [4096]), each dropped with `del`
(the collector is off), then the peak RSS, the RSS at the end and how many are alive:

    PYTHONPATH=build/python /usr/bin/python3 bench/dropped_batches_memory.py [COUNT WORLDS]
"""

import gc
import os
import resource
import sys
import time
import weakref

import tarvensim

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def rss_mib():
    return int(open("/proc/self/statm").read().split()[1]) * os.sysconf("SC_PAGE_SIZE") / 2**20


def main():
    count, worlds = (int(a) for a in sys.argv[1:3]) if len(sys.argv) > 2 else (300, 4096)
    model = tarvensim._load_model_from_mjcf_urdf_file(os.path.join(ROOT, "examples", "humanoid.xml"))
    gc.disable()
    refs = []
    began = time.monotonic()
    for _ in range(count):
        data = tarvensim.SceneData(model, [worlds])
        refs.append(weakref.ref(data))
        refs.append(weakref.ref(data.low))
        del data
    seconds = time.monotonic() - began
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024
    alive = sum(ref() is not None for ref in refs)
    print(f"{count} x SceneData(humanoid, [{worlds}]) in {seconds:.1f} s: peak RSS {peak:.0f} MiB, "
          f"RSS at the end {rss_mib():.0f} MiB, alive {alive}")


if __name__ == "__main__":
    main()
