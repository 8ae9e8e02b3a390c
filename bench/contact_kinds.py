"""Where a model's contacts are, pair kind by pair kind, in tarvensim and in MuJoCo 2.2.2,
over many starts of a chaotic fall: the file's start and --starts more, each with every
starting velocity changed by N(0, --sigma) (the same changes for both engines, start k from
NumPy's generator seeded with k).

A contact's kind follows its two bodies: "floor" where one is the world body, "one link
apart" where the tree puts one link between them (a grandparent, or a sibling), "farther"
otherwise (parent and child collide in neither engine). For each kind and engine: pairs and
points a step, points a pair, the median overlap (mm, positive inside) and how many steps a
pair keeps touching once it starts; then each start's contacts a step, the means and their
ratio, and the link pairs where tarvensim finds the most points beyond MuJoCo's. MuJoCo
reads a copy of the file (`mujoco_copy`) and steps in bench/mujoco_contact_pairs.c,
compiled here. Run by hand from the repository root after scripts/setup:

    PYTHONPATH=build/python /usr/bin/python3 bench/contact_kinds.py \\
      ../shared/real-robots/unitree_ros/robots/h1_2_description/h1_2.xml [--starts 21] [--steps 2000]
"""

import argparse
import collections
import concurrent.futures
import pathlib
import statistics
import subprocess
import tempfile

import numpy as np

import tarvensim
from mujoco_library import mujoco_copy

STEPPER = pathlib.Path(__file__).resolve().parent / "mujoco_contact_pairs.c"
KINDS = ("floor", "one link apart", "farther")


class Tree:
    """Bodies by name with their parents; the world body is "world"."""

    def __init__(self, parents: dict[str, str | None]):
        self.parents = parents

    def path(self, name: str) -> list[str]:
        path = [name]
        while self.parents.get(path[-1]) is not None:
            path.append(self.parents[path[-1]])
        return path

    def kind(self, a: str, b: str) -> str:
        if "world" in (a, b):
            return "floor"
        path_a, path_b = self.path(a), self.path(b)
        distance = min(path_a.index(c) + path_b.index(c) for c in set(path_a) & set(path_b))
        return "one link apart" if distance == 2 else "farther"


def velocity_changes(starts: int, sigma: float, count: int) -> list[np.ndarray | None]:
    return [None] + [np.random.default_rng(k).normal(0.0, sigma, count) for k in range(1, starts + 1)]


def ours(path: pathlib.Path, steps: int, changes) -> tuple[Tree, list]:
    """Per start, per step: {(link a, link b): [overlap, ...]}."""
    model = tarvensim._load_model_from_mjcf_urdf_file(str(path))
    low_names = {0: "world"}
    for index, low_map in enumerate(model.low.link_low_maps):
        for low in range(low_map.index, low_map.index + low_map.num):
            low_names[low] = model.link_names[index]
    parents = {"world": None}
    for low, parent in enumerate(model.low.link_parent_indices):
        if parent >= 0 and low_names[low] != low_names[parent]:
            parents[low_names[low]] = low_names[parent]
    links = [low_names[collider.parent.index] for collider in model.low.colliders]
    runs = []
    for change in changes:
        data = tarvensim.SceneData(model)
        if change is not None:
            velocities = np.array(data.dof_vel, dtype=np.float32).reshape(-1)
            data.set_dof_vel(velocities + change.astype(np.float32))
        run = []
        for _ in range(steps):
            model.step(data)
            pairs = collections.defaultdict(list)
            for c in data.low.get_contacts():
                pairs[tuple(sorted((links[c.collider_index_a], links[c.collider_index_b])))].append(-c.depth)
            run.append(pairs)
        runs.append(run)
    return Tree(parents), runs


def mujoco_run(stepper: pathlib.Path, copy: pathlib.Path, steps: int, change) -> tuple[Tree, list]:
    text = "" if change is None else " ".join(repr(float(v)) for v in change)
    out = subprocess.run([str(stepper), str(copy), str(steps)], input=text, capture_output=True, text=True,
                         check=True)
    geom_body, names, parent_ids, run = {}, {}, {}, []
    for line in out.stdout.splitlines():
        word, *rest = line.split()
        if word == "g":
            geom_body[int(rest[0])] = int(rest[1])
            names[int(rest[1])] = rest[2]
        elif word == "b":
            parent_ids[int(rest[0])] = int(rest[1])
        elif word == "s":
            run.append(collections.defaultdict(list))
        else:
            a, b = names[geom_body[int(rest[0])]], names[geom_body[int(rest[1])]]
            run[-1][tuple(sorted((a, b)))].append(-float(rest[2]))
    names[0] = "world"
    parents = {names.get(b, str(b)): (None if b == 0 else names.get(p, str(p))) for b, p in parent_ids.items()}
    return Tree(parents), run


def kind_figures(tree: Tree, runs: list) -> dict[str, tuple[float, float, float, float]]:
    """Per kind: pairs a step, points a step, median overlap, mean length of a touching run."""
    figures = {}
    steps = sum(len(run) for run in runs)
    for kind in KINDS:
        pairs = points = 0
        overlaps, lengths = [], []
        for run in runs:
            last, length = {}, {}
            for step, contacts in enumerate(run):
                for key, values in contacts.items():
                    if tree.kind(*key) != kind:
                        continue
                    pairs += 1
                    points += len(values)
                    overlaps += values
                    if last.get(key) == step - 1:
                        length[key] += 1
                    else:
                        if key in length:
                            lengths.append(length[key])
                        length[key] = 1
                    last[key] = step
            lengths += length.values()
        figures[kind] = (pairs / steps, points / steps, float(np.median(overlaps)) if overlaps else 0.0,
                         statistics.fmean(lengths) if lengths else 0.0)
    return figures


def points_by_pair(runs: list) -> collections.Counter:
    counts = collections.Counter()
    for run in runs:
        for contacts in run:
            for key, values in contacts.items():
                counts[key] += len(values)
    return counts


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("model", type=pathlib.Path)
    parser.add_argument("--starts", type=int, default=21, help="nudged starts beside the file's")
    parser.add_argument("--sigma", type=float, default=1e-3, help="the velocity changes' deviation")
    parser.add_argument("--steps", type=int, default=2000)
    parser.add_argument("--pairs", type=int, default=12, help="link pairs listed")
    parser.add_argument("--jobs", type=int, default=3, help="MuJoCo runs at once (processes)")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as folder:
        folder = pathlib.Path(folder)
        stepper = folder / "mujoco_contact_pairs"
        subprocess.run(["cc", "-O2", f"-I{STEPPER.parent}", str(STEPPER), "-o", str(stepper), "-lmujoco"],
                       check=True)
        copy = mujoco_copy(args.model.resolve(), folder)
        start = tarvensim.SceneData(tarvensim._load_model_from_mjcf_urdf_file(str(args.model)))
        changes = velocity_changes(args.starts, args.sigma, np.asarray(start.dof_vel).size)
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            theirs = list(pool.map(lambda change: mujoco_run(stepper, copy, args.steps, change), changes))
        tree, our_runs = ours(args.model, args.steps, changes)
    their_tree, their_runs = theirs[0][0], [run for _, run in theirs]
    print("kind: pairs a step, points a step, points a pair, median overlap (mm), steps a pair keeps touching")
    for name, kinds in (("MuJoCo", kind_figures(their_tree, their_runs)), ("tarvensim", kind_figures(tree, our_runs))):
        print(name)
        for kind, (pairs, points, overlap, length) in kinds.items():
            print(f"  {kind:15} {pairs:5.2f} {points:5.2f} {points / pairs if pairs else 0.0:5.2f} "
                  f"{overlap * 1e3:6.2f} {length:6.1f}")
    ours_mean = [sum(len(v) for step in run for v in step.values()) / len(run) for run in our_runs]
    theirs_mean = [sum(len(v) for step in run for v in step.values()) / len(run) for run in their_runs]
    print("contacts a step, start by start (tarvensim/MuJoCo): "
          + " ".join(f"{a:.1f}/{b:.1f}" for a, b in zip(ours_mean, theirs_mean)))
    for label, first in (("all starts", 0), ("the nudged starts", 1)):
        o, t = statistics.fmean(ours_mean[first:]), statistics.fmean(theirs_mean[first:])
        print(f"mean over {label} ({len(ours_mean) - first}): tarvensim {o:.2f}, MuJoCo {t:.2f}, ratio {o / t:.3f}")
    our_pairs, their_pairs = points_by_pair(our_runs), points_by_pair(their_runs)
    steps = args.steps * len(changes)
    print("points a step beyond MuJoCo's, by link pair (tarvensim, MuJoCo):")
    for key in sorted(set(our_pairs) | set(their_pairs), key=lambda k: their_pairs[k] - our_pairs[k])[:args.pairs]:
        print(f"  {key[0]} – {key[1]}: {our_pairs[key] / steps:.3f}, {their_pairs[key] / steps:.3f}")


if __name__ == "__main__":
    main()
