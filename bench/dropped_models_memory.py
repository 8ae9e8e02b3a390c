"""Memory of a loop that loads a model, uses it and lets it go at once, without a
cycle collection: COUNT loads of the example humanoid, each with its links, joints,
bodies, geometries, low view and a stepped SceneData taken and then dropped with
`del` (the collector is off). Prints the RSS after the first tenth of the loads and
at the end, the peak RSS and how many models are alive:

    PYTHONPATH=build/python /usr/bin/python3 bench/dropped_models_memory.py [COUNT]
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


def use(model):
    """What a script holds while it works with a model."""
    data = tarvensim.SceneData(model, [8])
    model.step_n(data, 2)
    return [model.links, model.joints, model.bodies, model.geoms, model.low, model.get_link(0).get_pose(data), data]


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 500
    path = os.path.join(ROOT, "examples", "humanoid.xml")
    gc.disable()
    refs = []
    early = 0.0
    began = time.monotonic()
    for i in range(count):
        model = tarvensim._load_model_from_mjcf_urdf_file(path)
        held = use(model)
        refs.append(weakref.ref(model))
        del model, held
        if i + 1 == max(1, count // 10):
            early = rss_mib()
    seconds = time.monotonic() - began
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024
    alive = sum(ref() is not None for ref in refs)
    print(f"{count} x load(humanoid) and use in {seconds:.1f} s: RSS after {max(1, count // 10)} {early:.0f} MiB, "
          f"at the end {rss_mib():.0f} MiB, peak {peak:.0f} MiB, alive {alive}")


if __name__ == "__main__":
    main()
