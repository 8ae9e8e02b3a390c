"""The contacts a humanoid with mesh collision geoms (../shared/real-robots, beside the
repository) finds as it falls from the file's state onto its floor and comes to rest:
a link hull pair gives the points its patch needs, not a manifold of near-equal points
where two hulls overlap deeply across a joint, and the whole finds about as many
contacts a step as MuJoCo 2.2.2 on the same file (its copy without the two attributes
2.2.2 refuses, its mesh folder absolute)."""

import collections
import pathlib
import statistics
import sys
import tempfile

import numpy as np
import pytest

import tarvensim
from conftest import REPO_ROOT

HUMANOID = REPO_ROOT.parent / "shared/real-robots/unitree_ros/robots/h1_2_description/h1_2.xml"
COUNTED_STEPS = 2000
RESTING_STEPS = 500
# MuJoCo's hull pairs give one point each; ours give more only where a patch has spread.
MOST_POINTS_PER_HULL_PAIR = 1.6
# The rest of the gap is the feet: a foot flat on the floor keeps three or four corners,
# where MuJoCo's plane–mesh test gives one or two.
RATIO = 1.5


@pytest.fixture(scope="module")
def mujoco():
    """bench/mujoco_library.py: MuJoCo 2.2.2 through ctypes and the copy of a file it reads."""
    sys.path.insert(0, str(REPO_ROOT / "bench"))
    try:
        import mujoco_library
    finally:
        sys.path.remove(str(REPO_ROOT / "bench"))
    try:
        mujoco_library.mujoco_library()
    except OSError:
        pytest.skip("MuJoCo 2.2.2 (Debian's libmujoco) is not installed")
    return mujoco_library


@pytest.fixture(scope="module")
def humanoid():
    if not HUMANOID.exists():
        pytest.skip(f"the real robots are not there: {HUMANOID} (../shared/real-robots beside the repository)")
    return tarvensim._load_model_from_mjcf_urdf_file(str(HUMANOID))


@pytest.fixture(scope="module")
def run(humanoid):
    """Contacts per step, and per touching pair per step, over the counted steps; then the
    fastest link speed over the resting steps."""
    data = tarvensim.SceneData(humanoid)
    floor = set(humanoid.low.get_collider_indices("floor"))
    per_step, hull_pairs, floor_pairs = [], [], []
    for _ in range(COUNTED_STEPS):
        humanoid.step(data)
        contacts = data.low.get_contacts()
        per_step.append(len(contacts))
        pairs = collections.Counter((c.collider_index_a, c.collider_index_b) for c in contacts)
        for (a, b), points in pairs.items():
            (floor_pairs if {a, b} & floor else hull_pairs).append(points)
    fastest = 0.0
    for _ in range(RESTING_STEPS):
        humanoid.step(data)
        fastest = max(fastest, float(np.linalg.norm(humanoid.get_link_linear_velocities(data), axis=1).max()))
    return per_step, hull_pairs, floor_pairs, fastest


def test_a_hull_pair_keeps_few_points_and_the_humanoid_comes_to_rest(run):
    per_step, hull_pairs, floor_pairs, fastest = run
    print(f"points per touching pair: hull pairs {statistics.fmean(hull_pairs):.2f} over {len(hull_pairs)}, "
          f"floor {statistics.fmean(floor_pairs):.2f} over {len(floor_pairs)}; last {RESTING_STEPS} steps' "
          f"fastest link {fastest:.4f} m/s")
    assert hull_pairs and floor_pairs
    assert max(hull_pairs + floor_pairs) <= 4
    assert statistics.fmean(hull_pairs) <= MOST_POINTS_PER_HULL_PAIR
    assert fastest < 0.05


def test_the_humanoid_finds_about_as_many_contacts_a_step_as_mujoco(run, mujoco):
    with tempfile.TemporaryDirectory() as folder:
        copy = mujoco.mujoco_copy(HUMANOID, pathlib.Path(folder))
        theirs = statistics.fmean(mujoco.mujoco_contact_counts(copy, COUNTED_STEPS))
    ours = statistics.fmean(run[0])
    print(f"contacts per step over {COUNTED_STEPS} steps: tarvensim {ours:.2f}, MuJoCo {theirs:.2f}")
    assert theirs > 0
    assert theirs / RATIO <= ours <= theirs * RATIO
